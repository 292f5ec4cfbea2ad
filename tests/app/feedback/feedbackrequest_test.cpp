// Where a report goes and with which credential: signed in to "/feedback" with the
// user's token, anonymous to "/feedback_email" with the configured one, under any
// base path; no request at all from an address that is off, unusable or plain
// http to another computer (the token would travel in the clear).
#include "app/feedback/feedbackrequest.h"

#include <gtest/gtest.h>

namespace {

FeedbackService service(QString const& base) {
    FeedbackService s;
    s.api = QUrl(base);
    s.serviceToken = "c2VydmljZS10b2tlbi1vZi10aGlydHkyYg==";
    return s;
}

TEST(FeedbackRequest, TheTokenChoosesTheEndpointUnderAnyBasePath) {
    struct Row {
        const char* base;
        std::optional<QString> token;
        const char* url;
        QByteArray authorization;
    };
    const Row rows[] = {
        {"https://api.example.test", QString("user-token"), "https://api.example.test/feedback", "Bearer user-token"},
        {"https://api.example.test/", std::nullopt, "https://api.example.test/feedback_email",
         "Bearer c2VydmljZS10b2tlbi1vZi10aGlydHkyYg=="},
        {"https://api.example.test/v2/", QString("t"), "https://api.example.test/v2/feedback", "Bearer t"},
        {"http://127.0.0.1:8080/base", std::nullopt, "http://127.0.0.1:8080/base/feedback_email",
         "Bearer c2VydmljZS10b2tlbi1vZi10aGlydHkyYg=="},
        {"http://localhost:8080", QString("t"), "http://localhost:8080/feedback", "Bearer t"},
        {"http://[::1]:8080", QString("t"), "http://[::1]:8080/feedback", "Bearer t"},
        // A present token counts whatever it holds.
        {"https://api.example.test", QString(""), "https://api.example.test/feedback", "Bearer "},
    };
    for (Row const& row : rows) {
        const auto request = feedbackRequest(service(row.base), row.token);
        ASSERT_TRUE(request) << row.base;
        EXPECT_EQ(request->url(), QUrl(row.url)) << row.base;
        EXPECT_EQ(request->rawHeaderList(), (QList<QByteArray>{"Content-Type", "Authorization"})) << "in this order";
        EXPECT_EQ(request->rawHeader("Content-Type"), "application/json");
        EXPECT_EQ(request->rawHeader("Authorization"), row.authorization);
        EXPECT_EQ(request->transferTimeout(), 60'000);
        EXPECT_EQ(request->attribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork),
                  QNetworkRequest::PreferNetwork) << "the default cache policy";
    }
}

TEST(FeedbackRequest, NoRequestFromAnAddressThatIsOffOrUnusable) {
    for (const char* base : {"", "api.example.test", "ftp://api.example.test", "file:///tmp/feedback", "https://",
                             "http://api.example.test", "http://10.0.0.5:8080", "http://127.0.0.1.example.test",
                             "http://localhost.example.test"}) {
        EXPECT_FALSE(feedbackRequest(service(base), std::nullopt)) << base;
        EXPECT_FALSE(feedbackRequest(service(base), QString("user-token"))) << base;
    }
}

}  // namespace
