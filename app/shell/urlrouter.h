// Routes what reaches the application from outside (command-line arguments, a
// second launch, the desktop): sign-in redirects of the "com.morvel" scheme to the
// sign-in flow, local paths to the import (which tells of one that is gone or no
// file), everything else nowhere.
// Launch-time hand-overs wait until the window content has appeared.
#pragma once

#include "app/shell/importablefile.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

#include <functional>

class UrlRouter : public QObject {
    Q_OBJECT
public:
    // signIn answers whether the redirect completed a pending sign-in; may be empty.
    UrlRouter(ImportFile import, std::function<bool(QUrl const&)> signIn = {}, QObject* parent = nullptr);

    // A command-line argument: a path (relative to workingFolder) or a URL.
    void routeArgument(QString const& argument, QString const& workingFolder);
    void route(QUrl const& url);

    // Until this is called, routed URLs are held; then they run in arrival order.
    void windowContentAppeared();
    bool contentHasAppeared() const { return appeared_; }

private:
    void routeNow(QUrl const& url);

    ImportFile import_;
    std::function<bool(QUrl const&)> signIn_;
    bool appeared_ = false;
    QList<QUrl> waiting_;
};
