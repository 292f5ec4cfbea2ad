// The update feed of the direct-download build: one JSON object naming the newest
// version, its release notes and the page it is downloaded from,
//   {"version": "0.2", "notes": "What changed, as plain text", "url": "https://..."}
// and the comparison of dotted version numbers ("0.10" is newer than "0.9", "1.0"
// the same as "1"). Nothing here fetches or downloads.
#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>

struct UpdateOffer {
    QString version;
    QString notes;
    QUrl downloadPage;  // https, or plain http to this computer only

    bool operator==(UpdateOffer const&) const = default;
};

// Nothing when the text is not such an object: no JSON, no dotted version, or a
// download page that is missing or not a safe address.
std::optional<UpdateOffer> parseUpdateFeed(const QByteArray& text);

// Below zero when a is older than b, zero when they are the same version, above
// zero when a is newer; nothing when either is not a dotted version number.
std::optional<int> compareVersions(const QString& a, const QString& b);
