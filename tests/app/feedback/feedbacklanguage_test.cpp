// A report names its kind in the user's language. The process's text table is
// switched to German here, so this runs in a program of its own.
#include "app/feedback/feedbackpayload.h"
#include "engine/localization.h"
#include "tests/support/tempfolder.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <fstream>

namespace {

TEST(FeedbackPayload, TheKindIsSentInTheUsersLanguage) {
    zp::test::TempFolder temp;
    const std::string catalogue = (temp.path / "catalogue.xcstrings").string();
    std::ofstream(catalogue) << R"({"strings": {"Application Crash": {"localizations": {"de": {"stringUnit":
        {"state": "translated", "value": "Programmabsturz"}}}}}})";
    Localization::LocalizationManager::shared()->loadMessages("de_DE", catalogue);
    ASSERT_EQ(feedbackTypeTitle(FeedbackType::crash), "Programmabsturz");
    FeedbackPayload payload;
    payload.feedback.feedbackType = FeedbackType::crash;
    const QJsonObject body = QJsonDocument::fromJson(payload.encoded()).object();
    EXPECT_EQ(body["type"], "Programmabsturz");
}

}  // namespace
