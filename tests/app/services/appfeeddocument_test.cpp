// The feed document: what the server form and the cache form accept, what rejects
// a whole document, and that the cache form reads back what was written.
#include "app/services/appfeeddocument.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

// One server item with every key, as JSON text inside a document.
QByteArray document(const QString& itemJson) { return QStringLiteral(R"({"items":[%1]})").arg(itemJson).toUtf8(); }

const QString kFullItem = QStringLiteral(
    R"({"id":"a1","title":"Extrude","summary":"Pull a region","url":"https://news.example.test/a1",)"
    R"("tutorialurl":"https://video.example.test/a1.mp4","mode":"Extrude","subMode":"BooleanAuto",)"
    R"("image":"https://img.example.test/a1.png","date":"2024-05-01T12:30:15+02:00","blog":true,"extra":[1,2]})");

QString withDate(const char* date) {
    return QStringLiteral(R"({"id":"d","title":"t","summary":"s","image":"https://i.test/p.png","date":%1,"blog":false})")
        .arg(QLatin1String(date));
}

TEST(AppfeedDocument, ServerFormReadsEveryFieldAndIgnoresUnknownKeys) {
    const AppfeedDecoding decoded = decodeAppfeed(document(kFullItem), AppfeedDateForm::internetDateTime);
    ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(decoded)) << std::get<QString>(decoded).toStdString();
    const auto& items = std::get<DownloadedAppfeed>(decoded).items;
    ASSERT_EQ(items.size(), 1);
    const DownloadedAppfeedItem& item = items[0];
    EXPECT_EQ(item.id, "a1");
    EXPECT_EQ(item.title, "Extrude");
    EXPECT_EQ(item.summary, "Pull a region");
    EXPECT_EQ(item.url, QUrl("https://news.example.test/a1"));
    EXPECT_EQ(item.tutorialurl, QUrl("https://video.example.test/a1.mp4"));
    EXPECT_EQ(item.mode, "Extrude");
    EXPECT_EQ(item.subMode, "BooleanAuto");
    EXPECT_EQ(item.image, QUrl("https://img.example.test/a1.png"));
    EXPECT_EQ(item.date, QDateTime(QDate(2024, 5, 1), QTime(10, 30, 15), Qt::UTC)) << "the offset is taken off";
    EXPECT_TRUE(item.blog);
}

TEST(AppfeedDocument, OptionalKeysAbsentOrNullReadAsAbsent) {
    for (const char* optionals : {"", R"("url":null,"tutorialurl":null,"mode":null,"subMode":null,)"}) {
        const QString item = QStringLiteral(R"({%1"id":"x","title":"t","summary":"s","image":"https://i.test/p.png",)"
                                            R"("date":"2024-01-02T03:04:05Z","blog":false})")
                                 .arg(QLatin1String(optionals));
        const AppfeedDecoding decoded = decodeAppfeed(document(item), AppfeedDateForm::internetDateTime);
        ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(decoded)) << optionals;
        const DownloadedAppfeedItem& read = std::get<DownloadedAppfeed>(decoded).items[0];
        EXPECT_FALSE(read.url || read.tutorialurl || read.mode || read.subMode) << optionals;
    }
}

TEST(AppfeedDocument, OneBadValueRejectsTheWholeDocument) {
    const QString good = withDate(R"("2024-01-02T03:04:05Z")");
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    auto replaced = [&](const char* from, const char* to) {
        QString item = kFullItem;
        item.replace(QLatin1String(from), QLatin1String(to));
        return document(good + QStringLiteral(",") + item);
    };
    const Case cases[] = {
        {"not JSON", "<html>Bad gateway</html>"},
        {"a list at the top", "[]"},
        {"no items", "{}"},
        {"items not a list", R"({"items":{}})"},
        {"an item not an object", document(good + QStringLiteral(",3"))},
        {"no image", replaced(R"("image":"https://img.example.test/a1.png",)", "")},
        {"null title", replaced(R"("title":"Extrude")", R"("title":null)")},
        {"number id", replaced(R"("id":"a1")", R"("id":7)")},
        {"blog as text", replaced(R"("blog":true)", R"("blog":"true")")},
        {"blog as number", replaced(R"("blog":true)", R"("blog":1)")},
        {"mode as number", replaced(R"("mode":"Extrude")", R"("mode":2)")},
        {"url that does not parse", replaced("https://news.example.test/a1", "https://news example/a b")},
        {"empty image url", replaced("https://img.example.test/a1.png", "")},
        {"fractional second", document(withDate(R"("2024-01-02T03:04:05.250Z")"))},
        {"no zone", document(withDate(R"("2024-01-02T03:04:05")"))},
        {"no seconds", document(withDate(R"("2024-01-02T03:04Z")"))},
        {"date only", document(withDate(R"("2024-01-02")"))},
        {"month 13", document(withDate(R"("2024-13-02T03:04:05Z")"))},
        {"a number date from the server", document(withDate("725857445"))},
    };
    for (const Case& c : cases)
        EXPECT_TRUE(std::holds_alternative<QString>(decodeAppfeed(c.bytes, AppfeedDateForm::internetDateTime)))
            << c.what;
}

TEST(AppfeedDocument, DateForms) {
    struct Case {
        const char* json;
        AppfeedDateForm form;
        std::optional<QDateTime> expected;
    };
    const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC);
    const Case cases[] = {
        {R"("2001-01-01T00:00:00Z")", AppfeedDateForm::internetDateTime, reference},
        {R"("2001-01-01T01:30:00+01:30")", AppfeedDateForm::internetDateTime, reference},
        {R"("2000-12-31T19:00:00-0500")", AppfeedDateForm::internetDateTime, reference},
        {"0", AppfeedDateForm::secondsSince2001, reference},
        {"-978307200", AppfeedDateForm::secondsSince2001, QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)},
        {"86400.5", AppfeedDateForm::secondsSince2001, reference.addMSecs(86400500)},
        {R"("2001-01-01T00:00:00Z")", AppfeedDateForm::secondsSince2001, std::nullopt},
        {"1e300", AppfeedDateForm::secondsSince2001, std::nullopt},
    };
    for (const Case& c : cases) {
        const AppfeedDecoding decoded = decodeAppfeed(document(withDate(c.json)), c.form);
        if (!c.expected) {
            EXPECT_TRUE(std::holds_alternative<QString>(decoded)) << c.json;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(decoded)) << c.json;
        EXPECT_EQ(std::get<DownloadedAppfeed>(decoded).items[0].date, *c.expected) << c.json;
    }
}

TEST(AppfeedDocument, TheCacheFormReadsBackWhatWasWritten) {
    const AppfeedDecoding fromServer =
        decodeAppfeed(document(kFullItem + QStringLiteral(",") + withDate(R"("2023-07-08T09:10:11Z")")),
                      AppfeedDateForm::internetDateTime);
    ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(fromServer));
    const DownloadedAppfeed& feed = std::get<DownloadedAppfeed>(fromServer);
    const QByteArray written = encodeAppfeed(feed);
    EXPECT_FALSE(written.contains('\n')) << "compact";
    EXPECT_FALSE(written.contains("null")) << "absent fields are left out";

    const QJsonArray items = QJsonDocument::fromJson(written).object().value("items").toArray();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].toObject().value("date").toDouble(), 736252215.0) << "seconds since 2001";
    EXPECT_FALSE(items[1].toObject().contains("url"));
    EXPECT_FALSE(items[0].toObject().contains("extra"));

    const AppfeedDecoding readBack = decodeAppfeed(written, AppfeedDateForm::secondsSince2001);
    ASSERT_TRUE(std::holds_alternative<DownloadedAppfeed>(readBack));
    EXPECT_EQ(std::get<DownloadedAppfeed>(readBack), feed);
}

}  // namespace
