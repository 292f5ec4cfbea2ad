// Strict reading and compact writing of the feed document.
#include "app/services/appfeeddocument.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace {

// 31 years with 8 leap days are 11323 days of 86400000 ms.
constexpr qint64 kMSecsFrom1970To2001 = 978307200000;

// Reads one item; the first fault it finds ends the reading with a reason.
class ItemReader {
public:
    // The object is held by reference and must outlive the reader.
    ItemReader(const QJsonObject& object, qsizetype index, AppfeedDateForm dates)
        : object_(object), index_(index), dates_(dates) {}

    // The first fault, kept for the whole item. Once it is set, the values returned may be mere
    // placeholders, so the caller must look here before using them.
    std::optional<QString> error;

    QString text(const char* key) {
        const QJsonValue value = required(key);
        if (error) return {};
        // The comma expression records the reason first and then yields the empty value to return;
        // the other readers use the same pattern.
        if (!value.isString()) return fail(key, "is not a string"), QString();
        return value.toString();
    }
    std::optional<QString> optionalText(const char* key) {
        const QJsonValue value = object_.value(QLatin1String(key));
        // A JSON null counts as absent, the same as a missing key.
        if (value.isUndefined() || value.isNull()) return std::nullopt;
        if (!value.isString()) return fail(key, "is not a string"), std::nullopt;
        return value.toString();
    }
    QUrl url(const char* key) {
        const QString spelled = text(key);
        if (error) return {};
        return parsed(key, spelled);
    }
    // Absent is fine, but a key that is present must hold a valid address: an empty string is a
    // fault, not "none".
    std::optional<QUrl> optionalUrl(const char* key) {
        const std::optional<QString> spelled = optionalText(key);
        if (!spelled) return std::nullopt;
        return parsed(key, *spelled);
    }
    bool flag(const char* key) {
        const QJsonValue value = required(key);
        if (error) return false;
        if (!value.isBool()) return fail(key, "is not a boolean"), false;
        return value.toBool();
    }
    QDateTime date(const char* key) {
        const QJsonValue value = required(key);
        if (error) return {};
        if (dates_ == AppfeedDateForm::internetDateTime) {
            if (!value.isString()) return fail(key, "is not a date string"), QDateTime();
            if (auto parsedDate = parseInternetDateTime(value.toString())) return *parsedDate;
            return fail(key, "is not an ISO 8601 date-time"), QDateTime();
        }
        if (!value.isDouble()) return fail(key, "is not a number"), QDateTime();
        // Rounding brings a value stored in thousandths back to its exact millisecond. 60.5
        // becomes 60500, which is 978307260500 ms since 1970.
        const double milliseconds = std::round(value.toDouble() * 1000.0);
        // Beyond QDateTime's range the date would silently turn invalid.
        if (!(std::fabs(milliseconds) < 1e17)) return fail(key, "is out of range"), QDateTime();
        return QDateTime::fromMSecsSinceEpoch(kMSecsFrom1970To2001 + qint64(milliseconds), Qt::UTC);
    }

private:
    // Returns the value even when it is missing, so callers must test error before they use it.
    QJsonValue required(const char* key) {
        const QJsonValue value = object_.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) fail(key, "is missing");
        return value;
    }
    QUrl parsed(const char* key, const QString& spelled) {
        // Strict mode refuses malformed text, where Qt's default mode would try to repair it.
        QUrl address(spelled, QUrl::StrictMode);
        if (spelled.isEmpty() || !address.isValid()) return fail(key, "is not a valid URL"), QUrl();
        return address;
    }
    void fail(const char* key, const char* what) {
        // Later faults do not replace the first. The index counts from 0, so a third item without
        // a title gives: item 2: "title" is missing.
        if (!error)
            error = QStringLiteral("item %1: \"%2\" %3").arg(index_).arg(QLatin1String(key), QLatin1String(what));
    }

    const QJsonObject& object_;
    qsizetype index_;
    AppfeedDateForm dates_;
};

}  // namespace

std::optional<QDateTime> parseInternetDateTime(const QString& text) {
    // Compiled once. Groups 1 to 6 are date and time, 7 is the "Z", and 8 to 10 are sign, hours
    // and minutes of a numeric offset.
    static const QRegularExpression form(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:(Z)|([+-])(\d{2}):?(\d{2}))$)"));
    const QRegularExpressionMatch match = form.match(text);
    if (!match.hasMatch()) return std::nullopt;
    auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate day(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern checks only digits, so "2024-02-30" or an hour of 25 gets this far and is
    // refused here.
    if (!day.isValid() || !time.isValid()) return std::nullopt;
    int offsetSeconds = 0;
    // Without "Z" the offset groups have matched. "10:00:00+02:00" gives (2 * 60 + 0) * 60 = 7200
    // seconds, so the result is 08:00 UTC.
    if (match.captured(7).isEmpty()) {
        if (number(9) > 23 || number(10) > 59) return std::nullopt;
        offsetSeconds = (number(9) * 60 + number(10)) * 60 * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    return QDateTime(day, time, Qt::OffsetFromUTC, offsetSeconds).toUTC();
}

AppfeedDecoding decodeAppfeed(const QByteArray& bytes, AppfeedDateForm dates) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return QStringLiteral("not JSON (%1 at offset %2)").arg(parseError.errorString()).arg(parseError.offset);
    if (!document.isObject()) return QStringLiteral("the document is not an object");
    // A missing key yields an undefined value, which is no array either, so one test covers both
    // cases.
    const QJsonValue items = document.object().value(QLatin1String("items"));
    if (!items.isArray()) return QStringLiteral("\"items\" is missing or not an array");
    DownloadedAppfeed feed;
    const QJsonArray list = items.toArray();
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list[i].isObject()) return QStringLiteral("item %1 is not an object").arg(i);
        const QJsonObject object = list[i].toObject();
        // A new reader for each item, so the index and the first fault belong to this item alone.
        ItemReader read(object, i, dates);
        DownloadedAppfeedItem item;
        item.id = read.text("id");
        item.title = read.text("title");
        item.summary = read.text("summary");
        item.url = read.optionalUrl("url");
        item.tutorialurl = read.optionalUrl("tutorialurl");
        item.mode = read.optionalText("mode");
        item.subMode = read.optionalText("subMode");
        item.image = read.url("image");
        item.date = read.date("date");
        item.blog = read.flag("blog");
        // Checked once after the last field, since the reader has kept the earliest fault.
        // Returning here also drops the items already collected, so callers never get part of a
        // feed.
        if (read.error) return *read.error;
        feed.items.append(std::move(item));
    }
    return feed;
}

// The counterpart of decodeAppfeed with secondsSince2001: optionals left out here are read back as
// none.
QByteArray encodeAppfeed(const DownloadedAppfeed& feed) {
    QJsonArray items;
    for (const DownloadedAppfeedItem& item : feed.items) {
        QJsonObject object;
        object.insert(QLatin1String("id"), item.id);
        object.insert(QLatin1String("title"), item.title);
        object.insert(QLatin1String("summary"), item.summary);
        if (item.url) object.insert(QLatin1String("url"), item.url->toString(QUrl::FullyEncoded));
        if (item.tutorialurl) object.insert(QLatin1String("tutorialurl"), item.tutorialurl->toString(QUrl::FullyEncoded));
        if (item.mode) object.insert(QLatin1String("mode"), *item.mode);
        if (item.subMode) object.insert(QLatin1String("subMode"), *item.subMode);
        object.insert(QLatin1String("image"), item.image.toString(QUrl::FullyEncoded));
        // The subtraction is done in whole milliseconds before the division. One minute and 500 ms
        // after the start of 2001 is written as 60.5, and earlier dates come out negative.
        object.insert(QLatin1String("date"), double(item.date.toMSecsSinceEpoch() - kMSecsFrom1970To2001) / 1000.0);
        object.insert(QLatin1String("blog"), item.blog);
        items.append(object);
    }
    QJsonObject root;
    root.insert(QLatin1String("items"), items);
    return QJsonDocument(root).toJson(QJsonDocument::Compact);
}
