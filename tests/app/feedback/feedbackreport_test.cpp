// The report's kinds and their titles, and the JSON body of a report: its seven
// keys, empty fields sent as empty strings, and "/" written escaped.
#include "app/feedback/feedbackpayload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Pins the kinds a report can have and the JSON that carries one to the server. The first test
// walks one table against the list of kinds, the conversion from a raw number and the titles. The
// other two encode a payload built by samplePayload and mostly parse the bytes back, so they
// compare values and not layout; where the written form itself matters, the raw bytes are
// searched.
TEST(FeedbackType, RawValuesAndTitlesInTheFormsOrder) {
    struct Row {
        int raw;
        FeedbackType type;
        const char* title;
    };
    const Row rows[] = {{0, FeedbackType::other, "Other"},
                        {1, FeedbackType::unexpected, "Unexpected Behavior"},
                        {2, FeedbackType::crash, "Application Crash"},
                        {3, FeedbackType::slow, "Application is Slow"},
                        {4, FeedbackType::suggestion, "Suggestion"}};
    // Stops the test on a mismatch, because the loop indexes allFeedbackTypes by row number and
    // would read past the end of a shorter list.
    ASSERT_EQ(allFeedbackTypes.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(allFeedbackTypes[i], rows[i].type) << "offered in this order";
        EXPECT_EQ(feedbackTypeFromRaw(rows[i].raw), rows[i].type);
        EXPECT_EQ(feedbackTypeTitle(rows[i].type), rows[i].title);
    }
    // Both sides of the range 0 to 4 are probed: 5 is the first number after it and -1 the first
    // before it.
    for (int raw : {5, 6, -1, 100}) EXPECT_EQ(feedbackTypeFromRaw(raw), std::nullopt) << raw;
}

FeedbackPayload samplePayload() {
    FeedbackPayload payload;
    payload.feedback.title = "Export fails";
    payload.feedback.feedbackType = FeedbackType::crash;
    payload.userId = "8C1B2A52-0F7E-4E4B-9D7B-2D8A6E0E9F10";
    payload.commit = QStringLiteral("3f9c2e1 ") + QChar(0x2748);
    payload.properties = QJsonObject{{"osName", "Linux"}, {"cpuCount", 8}, {"ramSizeGB", 15.5}};
    return payload;
}

TEST(FeedbackPayload, SevenKeysWithTheReportAsTypedAndEmptyFieldsAsEmptyStrings) {
    const QJsonObject body = QJsonDocument::fromJson(samplePayload().encoded()).object();
    // QJsonObject gives its keys sorted, so this alphabetical list says nothing of their order in
    // the bytes.
    EXPECT_EQ(body.keys(), (QStringList{"commit", "description", "email", "properties", "title", "type", "userid"}));
    EXPECT_EQ(body["title"], "Export fails");
    EXPECT_EQ(body["email"], "") << "an empty address is still sent";
    EXPECT_EQ(body["description"], "");
    EXPECT_EQ(body["type"], "Application Crash") << "the title, not the raw value";
    EXPECT_EQ(body["userid"], "8C1B2A52-0F7E-4E4B-9D7B-2D8A6E0E9F10");
    EXPECT_EQ(body["commit"].toString(), QStringLiteral("3f9c2e1 ") + QChar(0x2748));
    EXPECT_EQ(body["properties"].toObject(), samplePayload().properties);
}

TEST(FeedbackPayload, SlashesAreEscapedInEveryStringAndTheTextSurvives) {
    FeedbackPayload payload = samplePayload();
    payload.feedback.description = "File > Export / STEP fails: \"a/b\"\nsecond line";
    payload.feedback.email = "me@example.com";
    payload.properties = QJsonObject{{"osVersion", "6.1/x"}};
    const QByteArray json = payload.encoded();
    EXPECT_TRUE(json.contains(R"(File > Export \/ STEP fails: \"a\/b\"\nsecond line)")) << json.toStdString();
    EXPECT_TRUE(json.contains(R"("6.1\/x")"));
    // The line break in the description is written as an escape, so a real newline byte could come
    // only from indented output.
    EXPECT_FALSE(json.contains("\n")) << "compact";
    const QJsonObject body = QJsonDocument::fromJson(json).object();
    EXPECT_EQ(body["description"], payload.feedback.description);
    EXPECT_EQ(body["properties"].toObject()["osVersion"], "6.1/x");
}

}  // namespace
