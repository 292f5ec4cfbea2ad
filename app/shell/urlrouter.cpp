#include "app/shell/urlrouter.h"

#include "engine/base/log.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace {

void ignore(QUrl const& url, const char* why) {
    ::zp::logLine(::zp::LogLayer::app, std::string("Ignored ") + why + ": " + url.toString().toStdString());
}

}  // namespace

UrlRouter::UrlRouter(ImportFile import, std::function<bool(QUrl const&)> signIn, QObject* parent)
    : QObject(parent), import_(std::move(import)), signIn_(std::move(signIn)) {}

void UrlRouter::routeArgument(QString const& argument, QString const& workingFolder) {
    const QUrl asUrl(argument, QUrl::StrictMode);
    // A scheme of two letters or more: a URL; anything else is a path.
    if (asUrl.isValid() && asUrl.scheme().size() > 1) {
        route(asUrl);
        return;
    }
    route(QUrl::fromLocalFile(QDir(workingFolder).absoluteFilePath(argument)));
}

void UrlRouter::route(QUrl const& url) {
    if (!appeared_) {
        waiting_.append(url);
        return;
    }
    routeNow(url);
}

void UrlRouter::windowContentAppeared() {
    if (appeared_) return;
    appeared_ = true;
    const QList<QUrl> held = std::exchange(waiting_, {});
    for (auto const& url : held) routeNow(url);
}

void UrlRouter::routeNow(QUrl const& url) {
    if (url.scheme() == QLatin1String("com.morvel")) {
        // Never imported; a redirect nobody waits for is dropped.
        if (signIn_) signIn_(url);
        return;
    }
    // Only a local path may reach the import: a path inside some other URL names nothing
    // of ours. One that is gone or no file is the import's to refuse, in words.
    if (!url.isLocalFile()) return ignore(url, "URL");
    if (import_) import_(QFileInfo(url.toLocalFile()).absoluteFilePath(), {});
}
