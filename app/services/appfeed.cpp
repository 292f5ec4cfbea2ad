// Tutorial look-up of the feed.
#include "app/services/appfeed.h"

std::optional<TutorialItemTip> AppfeedManager::tutorialTip(const QString& mode, const QString& subMode) {
    lookups.push_back({mode, subMode});
    auto same = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    for (const TutorialItem& t : tutorials)
        if (same(t.mode, mode) && same(t.subMode, subMode)) return TutorialItemTip{t};
    for (const TutorialItem& t : tutorials)
        if (same(t.mode, mode) && t.subMode.isEmpty()) return TutorialItemTip{t};
    return std::nullopt;
}
