// Addresses that come from the network are acted on only when they are web pages:
// a feed must not make the program open local files or hand URLs to other programs.
#pragma once

#include <QUrl>

inline bool isWebAddress(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() && (scheme == QLatin1String("https") || scheme == QLatin1String("http"));
}
