// The news strip at the top of the project browser: the "Tutorials" header over a
// horizontal row of one card per post of the feed, rebuilt whenever the feed
// changes. A card's click opens the post's page in the user's browser.
#pragma once

#include "app/projects/browserstate.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <vector>

class AppfeedManager;
class QHBoxLayout;
class QScrollArea;
class RemoteImageLoader;
class TutorialCard;

class TutorialsStrip : public QWidget {
    Q_OBJECT
public:
    using UrlOpener = std::function<void(const QUrl&)>;

    TutorialsStrip(AppfeedManager& feed, BrowserState& state, QWidget* parent = nullptr);
    ~TutorialsStrip() override;

    std::vector<TutorialCard*> cards() const;
    QScrollArea* scrollArea() const { return scroll_; }
    // How a post's page is opened: the desktop's browser unless replaced.
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void showCards();
    void open(const QUrl& url);

    AppfeedManager& feed_;
    BrowserState& state_;
    RemoteImageLoader* images_;
    QScrollArea* scroll_;
    QHBoxLayout* row_;
    UrlOpener opener_;
};
