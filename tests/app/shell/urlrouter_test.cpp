// What reaches the import from outside, and when.
#include "app/shell/urlrouter.h"
#include "tests/support/debuglog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test drives a real UrlRouter whose two handlers only record, so an expectation reads the
// lists instead of running an import or a sign-in. Both lambdas capture this, so the lists and the
// flag stand before the router and outlive it, and a Routed must stay where it was built. Until
// windowContentAppeared() is called, paths are held back, so a test that expects them at once
// calls it first.
struct Routed {
    QStringList imported;
    QList<QUrl> redirects;
    bool flowAccepts = true;
    UrlRouter router{[this](QString const& path, std::function<void()>) { imported << path; },
                     [this](QUrl const& url) {
                         redirects << url;
                         return flowAccepts;
                     }};
};

// A path that is gone or names no file reaches the import too, which tells the user why
// it is refused.
TEST(UrlRouter, OnlyLocalPathsReachTheImport) {
    QTemporaryDir folder;
    const QString part = folder.filePath("part one.stp");
    QFile(part).open(QIODevice::WriteOnly);
    Routed r;
    r.router.windowContentAppeared();
    zp::test::CapturedDiagnostics diagnostics("app");
    r.router.route(QUrl::fromLocalFile(part));
    // A relative argument is resolved against the folder given with it; the absolute one on the
    // next line ignores its "/". Both come out as part.
    r.router.routeArgument("part one.stp", folder.path());
    r.router.routeArgument(part, "/");
    // The web address ends in the path of an existing file, so only its not being local can keep
    // it out.
    r.router.route(QUrl("https://example.com" + part));
    r.router.route(QUrl::fromLocalFile(folder.filePath("missing.stp")));
    r.router.route(QUrl::fromLocalFile(folder.path()));
    const std::string printed = diagnostics.text();
    // Six calls give five entries, in the order of the calls.
    EXPECT_EQ(r.imported, (QStringList{part, part, part, folder.filePath("missing.stp"), folder.path()}));
    EXPECT_NE(printed.find("Ignored URL: https://example.com"), std::string::npos);
}

TEST(UrlRouter, SignInRedirectsAreNeverImported) {
    Routed r;
    r.router.windowContentAppeared();
    r.router.route(QUrl("com.morvel://callback?code=1"));
    EXPECT_TRUE(r.imported.isEmpty());
    EXPECT_EQ(r.redirects, QList<QUrl>{QUrl("com.morvel://callback?code=1")});
}

TEST(UrlRouter, LaunchHandOversWaitForTheWindow) {
    QTemporaryDir folder;
    const QString a = folder.filePath("a.mvl"), b = folder.filePath("b.stl");
    QFile(a).open(QIODevice::WriteOnly);
    QFile(b).open(QIODevice::WriteOnly);
    Routed r;
    r.router.routeArgument(a, "/");
    r.router.route(QUrl::fromLocalFile(b));
    EXPECT_TRUE(r.imported.isEmpty());
    r.router.windowContentAppeared();
    // An argument and a URL held back together come out in the order they arrived.
    EXPECT_EQ(r.imported, (QStringList{a, b}));
    // A second appearance must not deliver the same paths again, so the count stays at 2.
    r.router.windowContentAppeared();
    EXPECT_EQ(r.imported.size(), 2);
}

}  // namespace
