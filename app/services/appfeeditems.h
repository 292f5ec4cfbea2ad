// What the feed publishes: news items for the browser's strip, tutorial videos for
// the tools, and the tip that offers a tool's video.
#pragma once

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <optional>

struct AppfeedItem {
    QString id;
    QString title;
    QString summary;
    QUrl url;
    QUrl image;
    QDateTime date;
    bool blog = false;
    bool operator==(const AppfeedItem&) const = default;
};

struct TutorialfeedItem {
    QString title;
    QString message;
    QUrl url;  // the video
    QString mode;
    std::optional<QString> subMode;  // none: the video of the whole tool
    bool operator==(const TutorialfeedItem&) const = default;
};

// The tip offering a tutorial video. Every tutorial tip shares one identity, so
// closing one, or watching its video, retires them all.
struct TutorialItemTip {
    TutorialfeedItem item;

    static constexpr const char* kIdentity = "TutorialItemTip";
    static constexpr const char* kImage = "video-tutorial";
    static constexpr const char* kWatchActionId = "watch-wideo";
    static constexpr const char* kWatchActionTitle = "Watch Video";

    const QString& title() const { return item.title; }
    const QString& message() const { return item.message; }
    bool operator==(const TutorialItemTip&) const = default;
};
