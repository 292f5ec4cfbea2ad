/*
 * Words a date as an age in whole minutes or hours while it is under a day old, and as local date
 * and time from then on.
 */
#include "app/projects/projectdate.h"

#include "engine/localization.h"

#include <QLocale>

namespace {

using Localization::textKey;

QString counted(qint64 count, const char* one, const char* many) {
    if (count == 1) return QString::fromStdString(Localization::localized(one));
    return QString::fromStdString(Localization::localized(many)).replace(QStringLiteral("{}"), QString::number(count));
}

}  // namespace

QString projectDateText(QDateTime const& date, QDateTime const& now) {
    constexpr qint64 kDay = 86400;
    const qint64 elapsed = date.secsTo(now);
    if (elapsed < kDay) {
        // The floor of 60 also catches negative ages. Divisions round down: 3599 seconds gives 59
        // minutes, 7199 gives 1 hour.
        const qint64 seconds = std::max<qint64>(elapsed, 60);
        if (seconds < 3600) return counted(seconds / 60, textKey("1 minute ago"), textKey("{} minutes ago"));
        return counted(seconds / 3600, textKey("1 hour ago"), textKey("{} hours ago"));
    }
    return QLocale().toString(date.toLocalTime(), QLocale::ShortFormat);
}
