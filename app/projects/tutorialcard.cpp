/*
 * Builds one card of fixed size, with its picture and two texts placed by hand, and paints the
 * card's ground and badge itself. The constructor measures the texts and sets every position once;
 * no layout moves them afterwards. paintEvent draws beneath those child widgets and picks the
 * badge by the post's `blog` flag. A left press followed by a left release over the widget emits
 * the post's address, and whoever is connected decides what to do with it.
 */
#include "app/projects/tutorialcard.h"

#include "app/services/urlimage.h"

#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Gray stands in when no colour function was given, so a card can be built and painted without
// one.
QColor named(const ColorOf& colorOf, const char* name) { return colorOf ? colorOf(name) : QColor(Qt::gray); }

QLabel* plainLabel(const QString& text, const QString& name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    // Feed text is shown as written, never as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

}  // namespace

// The lines are cut out of the page rather than painted over it, so whatever lies beneath shows
// through them. All measures come from the width alone, so the rect should be square. The four
// lines start at 0.26, 0.41, 0.56 and 0.71 of the side, the last one shorter, like the end of a
// paragraph.
void paintTextPageFill(QPainter& painter, const QRectF& rect, const QColor& color) {
    const qreal s = rect.width();
    QPainterPath page;
    page.addRoundedRect(QRectF(rect.left() + s * 0.18, rect.top() + s * 0.06, s * 0.64, s * 0.88), s * 0.12, s * 0.12);
    QPainterPath lines;
    for (int i = 0; i < 4; ++i) {
        const qreal width = i == 3 ? s * 0.22 : s * 0.36;
        lines.addRoundedRect(QRectF(rect.left() + s * 0.32, rect.top() + s * (0.26 + 0.15 * i), width, s * 0.07),
                             s * 0.035, s * 0.035);
    }
    painter.fillPath(page.subtracted(lines), color);
}

// The triangle is a hole in the disc. Its corners lie at 0.40, 0.72 and 0.40 across, an average of
// about 0.51, so its weight sits near the disc's centre.
void paintPlayCircleFill(QPainter& painter, const QRectF& rect, const QColor& color) {
    const qreal s = rect.width();
    QPainterPath disc;
    disc.addEllipse(rect.adjusted(s * 0.04, s * 0.04, -s * 0.04, -s * 0.04));
    QPainterPath play;
    play.moveTo(rect.left() + s * 0.40, rect.top() + s * 0.30);
    play.lineTo(rect.left() + s * 0.72, rect.top() + s * 0.50);
    play.lineTo(rect.left() + s * 0.40, rect.top() + s * 0.70);
    play.closeSubpath();
    painter.fillPath(disc.subtracted(play), color);
}

// `item` is moved into `item_` first, so the later initialisers and the body must read `item_`;
// this relies on `item_` being declared before the widgets.
TutorialCard::TutorialCard(AppfeedItem item, RemoteImageLoader& images, ColorOf colorOf, QWidget* parent)
    : QWidget(parent), item_(std::move(item)), colorOf_(std::move(colorOf)),
      image_(new URLImage(item_.image, images, this)),
      title_(plainLabel(item_.title, QStringLiteral("cardTitle"), this)),
      summary_(plainLabel(item_.summary, QStringLiteral("cardSummary"), this)) {
    setObjectName(QStringLiteral("TutorialCard"));
    setFixedSize(kWidth + 2 * kPadding, kHeight + 2 * kPadding);
    setCursor(Qt::PointingHandCursor);
    setToolTip(item_.title);

    const int inner = kPadding + 10;
    image_->setGeometry(inner, inner, kImageSize, kImageSize);
    image_->setCornerRadius(kImageCornerRadius);

    QFont titleFont = title_->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(13);
    title_->setFont(titleFont);
    // The title's colour is taken once here, while paintEvent asks for the ground's colour at each
    // repaint.
    QPalette titleColours = title_->palette();
    titleColours.setColor(QPalette::WindowText, named(colorOf_, "mvlProjectBrowserTutorialTitle"));
    title_->setPalette(titleColours);
    QFont summaryFont = summary_->font();
    summaryFont.setPixelSize(11);
    summary_->setFont(summaryFont);
    QPalette summaryColours = summary_->palette();
    summaryColours.setColor(QPalette::WindowText, Qt::white);
    summary_->setPalette(summaryColours);

    // The text column: 10 points after the picture, 15 from the top, 10 before the trailing edge.
    const int columnLeft = inner + kImageSize + 10;
    // With the picture's left edge at 18, the column starts at 18 + 130 + 10 = 158 and is 8 + 300
    // - 10 - 158 = 140 wide.
    const int columnWidth = kPadding + kWidth - 10 - columnLeft;
    // The height wanted depends on the label's font, so the fonts are set before measuring. A
    // title is given three lines at most, and a shorter one only what it needs.
    const int titleHeight = std::min(title_->heightForWidth(columnWidth), 3 * QFontMetrics(titleFont).lineSpacing());
    title_->setGeometry(columnLeft, kPadding + 15, columnWidth, titleHeight);
    const int summaryLines = 4 * QFontMetrics(summaryFont).lineSpacing();
    // QRect's bottom() is the last row inside the rectangle, hence the 1 before the gap of 5. A
    // short title lets the summary move up.
    summary_->setGeometry(columnLeft, title_->geometry().bottom() + 1 + 5, columnWidth,
                          std::min(summary_->heightForWidth(columnWidth), summaryLines));

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor(0, 0, 0, 38));
    shadow->setBlurRadius(6);
    shadow->setOffset(0, 3);
    setGraphicsEffect(shadow);
}

// Inset by 8 from the card's lower right corner, not the widget's: the square starts at (280,
// 130).
QRect TutorialCard::badgeRect() const {
    return {kPadding + kWidth - 8 - kBadgeSize, kPadding + kHeight - 8 - kBadgeSize, kBadgeSize, kBadgeSize};
}

void TutorialCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    card.addRoundedRect(QRectF(kPadding, kPadding, kWidth, kHeight), kCornerRadius, kCornerRadius);
    painter.fillPath(card, named(colorOf_, "mvlProjectBrowserTutorialBackground"));
    if (item_.blog)
        paintTextPageFill(painter, badgeRect(), Qt::white);
    else
        paintPlayCircleFill(painter, badgeRect(), Qt::white);
}

// Pressing another button while the left one is held clears the flag, so that gesture no longer
// counts as a click. Accepting the event keeps the press from going on to the parent.
void TutorialCard::mousePressEvent(QMouseEvent* event) {
    pressed_ = event->button() == Qt::LeftButton;
    event->accept();
}

void TutorialCard::mouseReleaseEvent(QMouseEvent* event) {
    // Letting go outside the widget cancels the click; the padding around the card still counts as
    // inside.
    const bool tapped = pressed_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    pressed_ = false;
    if (tapped) emit clicked(item_.url);
}
