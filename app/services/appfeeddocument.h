// The feed document as it travels: from the server (dates as ISO 8601 text) and in
// the cache file (dates as seconds since 2001-01-01 UTC). Decoding is strict: one
// bad value anywhere rejects the whole document.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <optional>
#include <variant>

struct DownloadedAppfeedItem {
    QString id;
    QString title;
    QString summary;
    std::optional<QUrl> url;          // the post's page: present for news
    std::optional<QUrl> tutorialurl;  // the video: present, with mode, for tutorials
    std::optional<QString> mode;
    std::optional<QString> subMode;
    QUrl image;
    QDateTime date;  // UTC
    bool blog = false;
    bool operator==(const DownloadedAppfeedItem&) const = default;
};

struct DownloadedAppfeed {
    QList<DownloadedAppfeedItem> items;
    bool operator==(const DownloadedAppfeed&) const = default;
};

enum class AppfeedDateForm {
    internetDateTime,    // "2024-05-01T10:00:00Z" or with an offset; no fractional seconds
    secondsSince2001,    // a JSON number
};

// The decoded document, or why it was rejected.
using AppfeedDecoding = std::variant<DownloadedAppfeed, QString>;

AppfeedDecoding decodeAppfeed(const QByteArray& bytes, AppfeedDateForm dates);
// Compact JSON with dates as seconds since 2001; absent optionals are left out.
QByteArray encodeAppfeed(const DownloadedAppfeed& feed);

// A date-time in the internet form, or none for anything else.
std::optional<QDateTime> parseInternetDateTime(const QString& text);
