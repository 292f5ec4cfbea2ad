// The server's answer as the form shows it: any 2xx is the success, whatever
// the body; otherwise a non-empty "message" string is shown as written, and
// everything else gives the untranslated fallback, with one printed line when
// the body is not JSON.
#include "app/feedback/feedbackanswer.h"
#include "tests/app/feedback/printfeedbackstate.h"
#include "tests/support/debuglog.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QString fallback = "Unexpected error. Please try again later...";

TEST(FeedbackAnswer, StatusAndBodyGiveTheState) {
    struct Row {
        int status;
        QByteArray body;
        FeedbackState state;
    };
    // 299 and 300 stand on either side of the success limit. A status of 0 counts as a failure but
    // its message is still shown. A number as message, a missing message and an array at the top
    // are all valid JSON, so they fall back silently.
    const Row rows[] = {
        {200, "", FeedbackState::success("Feedback submitted successfully!")},
        {201, "not json", FeedbackState::success("Feedback submitted successfully!")},
        {299, R"({"message":"ignored"})", FeedbackState::success("Feedback submitted successfully!")},
        {422, R"({"message":"Der Titel ist zu lang"})", FeedbackState::failure("Der Titel ist zu lang")},
        {300, R"({"message":"moved"})", FeedbackState::failure("moved")},
        {401, R"({"message":"<b>Unauthorized</b>","code":7})", FeedbackState::failure("<b>Unauthorized</b>")},
        {400, R"({"message":""})", FeedbackState::failure(fallback)},
        {400, R"({"message":42})", FeedbackState::failure(fallback)},
        {400, R"({"error":"bad"})", FeedbackState::failure(fallback)},
        {400, R"([{"message":"in an array"}])", FeedbackState::failure(fallback)},
        {0, R"({"message":"not HTTP"})", FeedbackState::failure("not HTTP")},
    };
    for (Row const& row : rows) {
        zp::test::CapturedDiagnostics diagnostics("app");
        EXPECT_EQ(feedbackStateForAnswer(row.status, row.body), row.state) << row.status << " " << row.body.data();
        // The first two rows have bodies that aren't JSON, so their silence shows that a success
        // doesn't complain about the body.
        EXPECT_EQ(diagnostics.text(), "") << "valid JSON prints nothing";
    }
}

TEST(FeedbackAnswer, ABodyThatIsNotJsonPrintsWhyAndFallsBack) {
    // An HTML page, an empty body and JSON cut off in the middle.
    for (const char* body : {"<html><body>Internal Server Error</body></html>", "", "{\"message\":"}) {
        zp::test::CapturedDiagnostics diagnostics("app");
        EXPECT_EQ(feedbackStateForAnswer(500, body), FeedbackState::failure(fallback));
        const std::string printed = diagnostics.text();
        // Searching backwards from position 0 can only match at the very start, so this is a
        // "starts with" test.
        EXPECT_EQ(printed.rfind("Failed to parse JSON: ", 0), 0u) << printed;
        // Longer than the prefix and its newline together, so some reason must stand between them.
        EXPECT_GT(printed.size(), std::string("Failed to parse JSON: \n").size()) << "with the reason";
        EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << "one line";
    }
}

}  // namespace
