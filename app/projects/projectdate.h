// The date under a tile: relative under a day ("5 hours ago"; anything under a
// minute, or in the future, reads as one minute ago), else the locale's short
// date and time.
#pragma once

#include <QDateTime>
#include <QString>

QString projectDateText(QDateTime const& date, QDateTime const& now = QDateTime::currentDateTimeUtc());
