/*
 * Keeps a row of cards in step with the feed and paints the gradient behind it. The constructor
 * builds the header and the scroll area, then connects to the feed and fills the row; each change
 * of the feed throws the cards away and makes new ones. A card's click goes through open(), which
 * checks the address before the opener gets it. The feed and the state are held by reference, so
 * both must outlive the strip.
 */
#include "app/projects/tutorialsstrip.h"

#include "app/projects/tutorialcard.h"
#include "app/services/appfeed.h"
#include "app/services/remoteimageloader.h"
#include "app/services/webaddress.h"
#include "engine/localization.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

TutorialsStrip::TutorialsStrip(AppfeedManager& feed, BrowserState& state, QWidget* parent)
    : QWidget(parent), feed_(feed), state_(state),
      images_(new RemoteImageLoader(RemoteImageLoader::standardCacheFolder(), this)), scroll_(new QScrollArea(this)),
      opener_([](const QUrl& url) { QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("TutorialsStrip"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 10, 0, 0);
    column->setSpacing(0);

    auto* header = new QLabel(QString::fromStdString(Localization::localized("Tutorials")), this);
    header->setObjectName(QStringLiteral("tutorialsHeader"));
    QFont bold = header->font();
    bold.setBold(true);
    bold.setPointSize(18);
    header->setFont(bold);
    auto* headerRow = new QHBoxLayout;
    headerRow->setContentsMargins(15, 0, 15, 0);
    headerRow->addWidget(header);
    headerRow->addStretch(1);
    column->addLayout(headerRow);

    scroll_->setObjectName(QStringLiteral("tutorialsScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Not a stop of Tab: the cards in it are reached by the pointer and scroll with it.
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setWidgetResizable(true);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* cards = new QWidget(scroll_);
    cards->setObjectName(QStringLiteral("tutorialCards"));
    row_ = new QHBoxLayout(cards);
    // The cards carry 8 points of their own padding for the shadow.
    row_->setContentsMargins(25, 0, 25, 25);
    row_->setSpacing(15);
    // This stretch stays the last item: showCards() inserts the cards before it, so a few cards
    // gather at the left.
    row_->addStretch(1);
    scroll_->setWidget(cards);
    // Must follow setWidget(), which turns the filling on.
    cards->setAutoFillBackground(false);  // the strip's gradient shows through
    // 150 + 2 * 8 + 25 = 191: a card with its padding, and the row's bottom margin.
    scroll_->setFixedHeight(TutorialCard::kHeight + 2 * TutorialCard::kPadding + 25);
    column->addWidget(scroll_);

    connect(&feed_, &AppfeedManager::appfeedChanged, this, &TutorialsStrip::showCards);
    // The first fill, for posts the feed already holds. It needs `row_` and the scroll area's
    // widget, so it comes last.
    showCards();
}

TutorialsStrip::~TutorialsStrip() = default;

// Reads the cards from the layout, so there is no second list to keep in step. The stretch has no
// widget and is passed over.
std::vector<TutorialCard*> TutorialsStrip::cards() const {
    std::vector<TutorialCard*> list;
    for (int i = 0; i < row_->count(); ++i)
        if (auto* card = qobject_cast<TutorialCard*>(row_->itemAt(i)->widget())) list.push_back(card);
    return list;
}

void TutorialsStrip::showCards() {
    // cards() returns a separate list, so taking items out of the layout doesn't disturb this
    // loop.
    for (TutorialCard* card : cards()) {
        row_->removeWidget(card);
        // Until it is deleted the card remains a child of the holder, so it is hidden at once.
        // Deletion waits for the event loop, so a card whose click led here isn't destroyed while
        // still emitting.
        card->hide();
        card->deleteLater();
    }
    QWidget* holder = scroll_->widget();
    int at = 0;
    for (const AppfeedItem& item : feed_.appfeed()) {
        auto* card = new TutorialCard(item, *images_, state_.colorOf, holder);
        connect(card, &TutorialCard::clicked, this, &TutorialsStrip::open);
        row_->insertWidget(at++, card);
        // A child added to a parent that is already visible starts out hidden.
        card->show();
    }
}

// An address that isn't a web address is dropped silently, and so is a click while the opener is
// empty.
void TutorialsStrip::open(const QUrl& url) {
    // Feed addresses come from the network: only web pages go to the desktop.
    if (isWebAddress(url) && opener_) opener_(url);
}

void TutorialsStrip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Spans the present height, so it is made anew at each paint, with the colours the state gives
    // at that moment.
    QLinearGradient ground(0, 0, 0, height());
    ground.setColorAt(0, state_.colorOf ? state_.colorOf("mvlBackground") : QColor(Qt::white));
    ground.setColorAt(1, state_.colorOf ? state_.colorOf("mvlProjectBrowserTutorialBackgroundGradientDark")
                                        : QColor(Qt::gray));
    painter.fillRect(rect(), ground);
}
