// One post of the news strip: its picture, title and summary on a rounded card,
// with a badge telling an article from other posts. A click opens the post.
#pragma once

#include "app/projects/browserstate.h"
#include "app/services/appfeeditems.h"

#include <QWidget>

class QLabel;
class RemoteImageLoader;
class URLImage;

class TutorialCard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 150;
    static constexpr int kPadding = 8;  // around the card, room for its shadow
    static constexpr int kImageSize = 130;
    static constexpr qreal kCornerRadius = 19;
    static constexpr qreal kImageCornerRadius = 9;
    static constexpr int kBadgeSize = 20;

    TutorialCard(AppfeedItem item, RemoteImageLoader& images, ColorOf colorOf, QWidget* parent = nullptr);

    const AppfeedItem& item() const { return item_; }
    URLImage* image() const { return image_; }
    QLabel* title() const { return title_; }
    QLabel* summary() const { return summary_; }
    // Where the badge is drawn, in the card's coordinates.
    QRect badgeRect() const;

signals:
    void clicked(const QUrl& url);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppfeedItem item_;
    ColorOf colorOf_;
    URLImage* image_;
    QLabel* title_;
    QLabel* summary_;
    bool pressed_ = false;
};

// The badges: a page with lines for an article, a play sign in a disc for the rest.
void paintTextPageFill(QPainter& painter, const QRectF& rect, const QColor& color);
void paintPlayCircleFill(QPainter& painter, const QRectF& rect, const QColor& color);
