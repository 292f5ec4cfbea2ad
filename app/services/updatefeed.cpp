/*
 * Turns a feed's text into an offer and orders two dotted versions. Both rest on versionParts, so
 * a version that parseUpdateFeed accepts can also be compared. One unacceptable field rejects the
 * whole feed, and no partial offer is returned.
 */
#include "app/services/updatefeed.h"

#include "app/services/serviceaddress.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QRegularExpression>

namespace {

std::optional<QList<qulonglong>> versionParts(const QString& text) {
    // Nine digits at most in each part, so the conversion below cannot overflow.
    static const QRegularExpression dotted(QStringLiteral("^[0-9]{1,9}(\\.[0-9]{1,9})*$"));
    if (!dotted.match(text).hasMatch()) return std::nullopt;
    QList<qulonglong> parts;
    for (const QString& part : text.split(u'.')) parts.append(part.toULongLong());
    return parts;
}

}  // namespace

std::optional<int> compareVersions(const QString& a, const QString& b) {
    const auto left = versionParts(a);
    const auto right = versionParts(b);
    if (!left || !right) return std::nullopt;
    for (qsizetype i = 0; i < std::max(left->size(), right->size()); ++i) {
        // A missing part reads as 0: "1.2" against "1.2.1" is equal twice, then 0 against 1 gives
        // -1.
        const qulonglong l = left->value(i, 0);
        const qulonglong r = right->value(i, 0);
        if (l != r) return l < r ? -1 : 1;
    }
    return 0;
}

std::optional<UpdateOffer> parseUpdateFeed(const QByteArray& text) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject feed = document.object();
    const QJsonValue version = feed.value(QStringLiteral("version"));
    const QJsonValue notes = feed.value(QStringLiteral("notes"));
    const QJsonValue url = feed.value(QStringLiteral("url"));
    if (!version.isString() || !versionParts(version.toString())) return std::nullopt;
    // Notes may be left out, and the offer then carries an empty text; a value of another type,
    // null included, rejects the feed.
    if (!notes.isUndefined() && !notes.isString()) return std::nullopt;
    if (!url.isString()) return std::nullopt;
    // Strict mode refuses a malformed address where the default mode would try to correct it.
    const QUrl page(url.toString(), QUrl::StrictMode);
    // The page is opened in the browser: it must not lead anywhere in the clear.
    if (page.isRelative() || !isSecureServiceAddress(page)) return std::nullopt;
    return UpdateOffer{version.toString(), notes.toString(), page};
}
