// The news and tutorial feed as the controller uses it: the tutorial offered for
// the active tool. Until the feed is loaded from the network it holds no
// tutorials; it remembers what it was asked, in order.
#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

struct TutorialItem {
    QString title;
    QString mode;
    QString subMode;  // empty: the tutorial of the whole mode
    QString videoURL;
    bool operator==(const TutorialItem&) const = default;
};

// The tip that offers the video tutorial of a feed item.
struct TutorialItemTip {
    TutorialItem item;
    bool operator==(const TutorialItemTip&) const = default;
};

class AppfeedManager {
public:
    AppfeedManager() = default;

    // The first tutorial whose mode and sub-mode both equal the names (letter case
    // ignored), else one of the mode with no sub-mode, else none.
    std::optional<TutorialItemTip> tutorialTip(const QString& mode, const QString& subMode);

    QList<TutorialItem> tutorials;
    QList<std::pair<QString, QString>> lookups;
};
