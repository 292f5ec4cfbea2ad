/*
 * Lays out the welcome panel as one centred column of icon, title, instruction and buttons, and
 * draws the two pictures it needs. The view forwards clicks to the functions in its own copy of
 * `Actions` and opens the channel address itself. `BrowserState` is read only while the view is
 * being built, so the colours stay as they were then. A change of colours needs a new view.
 */
#include "app/projects/welcomeview.h"

#include "app/projects/dialogstyle.h"
#include "app/projects/strokedicon.h"

#include "engine/localization.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString localized(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// Gray when the state has no colour function, so the view can still be built.
QColor colorOf(BrowserState const& state, const char* name) {
    return state.colorOf ? state.colorOf(name) : QColor(Qt::gray);
}

}  // namespace

QIcon plusSquareIcon(QColor const& color, int size) {
    // The outline runs from 0.1 to 0.9 of the side and half the pen adds 0.04, so the stroke ends
    // at 0.06 and 0.94 and isn't cut off at the edge. At size 24, s is 48 and each arm of the plus
    // is 19.2 pixels long.
    return strokedIcon(color, size, 0.08, [](QPainter& painter, double s) {
        painter.drawRoundedRect(QRectF(s * 0.1, s * 0.1, s * 0.8, s * 0.8), s * 0.18, s * 0.18);
        painter.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
        painter.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
    });
}

// Drawn at exactly `size` pixels, without the doubled canvas of strokedIcon().
QPixmap documentBrowserIcon(QColor const& accent, int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    QLinearGradient ground(0, 0, 0, s);
    ground.setColorAt(0, accent.lighter(130));
    ground.setColorAt(1, accent.darker(120));
    painter.setPen(Qt::NoPen);
    painter.setBrush(ground);
    painter.drawRoundedRect(QRectF(0, 0, s, s), s * 0.22, s * 0.22);
    // A cube seen from above a corner: three faces in three shades.
    const QPointF top(s * 0.5, s * 0.2), left(s * 0.22, s * 0.36), right(s * 0.78, s * 0.36), centre(s * 0.5, s * 0.52),
        bottom(s * 0.5, s * 0.84), leftBottom(s * 0.22, s * 0.68), rightBottom(s * 0.78, s * 0.68);
    // Expects at least one point, as the first is read unchecked, and the corners in order around
    // the face, or its edges would cross.
    auto face = [&](std::initializer_list<QPointF> points, QColor const& c) {
        QPainterPath path;
        path.moveTo(*points.begin());
        for (auto p = points.begin() + 1; p != points.end(); ++p) path.lineTo(*p);
        path.closeSubpath();
        painter.fillPath(path, c);
    };
    // The faces are the same white at falling opacity, so the accent ground shows through more on
    // each and gives the shading. They share the corner `centre`, which at size 180 lies at (90,
    // 93.6).
    face({top, right, centre, left}, QColor(255, 255, 255, 235));
    face({left, centre, bottom, leftBottom}, QColor(255, 255, 255, 170));
    face({centre, right, rightBottom, bottom}, QColor(255, 255, 255, 110));
    return pixmap;
}

// Either function in `actions` may be empty; its button then stays enabled but does nothing.
WelcomeToMorvelView::WelcomeToMorvelView(BrowserState& state, Actions actions, QWidget* parent)
    : QWidget(parent), actions_(std::move(actions)), newProject_(new QToolButton(this)),
      addSample_(new QPushButton(localized("Add sample project"), this)) {
    setObjectName(QStringLiteral("WelcomeToMorvelView"));
    const QColor foreground = colorOf(state, "mvlForeground");
    auto* column = new QVBoxLayout(this);
    column->setSpacing(40);
    column->setContentsMargins(0, 0, 0, 0);
    // 100 points above the icon (this space and the layout's 40) when there is room;
    // a short window takes them first, so that the buttons stay in sight without
    // scrolling at the default window size.
    column->addSpacerItem(new QSpacerItem(0, 60, QSizePolicy::Minimum, QSizePolicy::Preferred));

    auto* icon = new QLabel(this);
    icon->setPixmap(documentBrowserIcon(colorOf(state, "AccentColor"), 180));
    icon->setFixedSize(180, 180);
    column->addWidget(icon, 0, Qt::AlignHCenter);

    auto* title = new QLabel(localized("Welcome To Morvel"), this);
    title->setObjectName(QStringLiteral("welcomeTitle"));
    QFont titleFont(QStringLiteral("Recursive"), 35, QFont::Bold);
    title->setFont(titleFont);
    QPalette text = title->palette();
    text.setColor(QPalette::WindowText, foreground);
    title->setPalette(text);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto* instruction = new QWidget(this);
    // At least the panel's width, and wider for a language that writes the sentence longer.
    instruction->setMinimumWidth(550);
    // The equal stretches at both ends keep the sentence and the symbol together in the middle
    // when the row is wider than they are.
    auto* row = new QHBoxLayout(instruction);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    auto* sentence = new QLabel(localized("Create your first model by tapping on the "), instruction);
    QFont medium(QStringLiteral("Recursive"), 18, QFont::Medium);
    sentence->setFont(medium);
    // The title's palette again, so both texts have the same foreground colour.
    sentence->setPalette(text);
    sentence->setAlignment(Qt::AlignCenter);
    row->addWidget(sentence);
    newProject_->setObjectName(QStringLiteral("welcomeNewProject"));
    newProject_->setIcon(plusSquareIcon(colorOf(state, "AccentColor"), 24));
    newProject_->setIconSize(QSize(24, 24));
    newProject_->setAutoRaise(true);
    newProject_->setToolTip(localized("New Project"));
    // Adding the button to this row makes `instruction` its parent in place of the view, so it is
    // shown and moved with the sentence. The same happens to `addSample_` in its row below.
    row->addWidget(newProject_);
    row->addStretch(1);
    column->addWidget(instruction, 0, Qt::AlignHCenter);

    auto* buttons = new QWidget(this);
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setSpacing(65);
    addSample_->setObjectName(QStringLiteral("addSampleProject"));
    styleBorderless(*addSample_);
    buttonRow->addWidget(addSample_);
    auto* channel = new QPushButton(localized("Morvel YouTube channel"), buttons);
    channel->setObjectName(QStringLiteral("videoChannel"));
    styleBorderless(*channel);
    // Only web addresses are handed to the desktop.
    const bool web = actions_.channel.scheme() == QStringLiteral("https") || actions_.channel.scheme() == QStringLiteral("http");
    // An empty address has no scheme, so without a configured channel the button stays in sight
    // but disabled. QUrl keeps schemes in lower case, so an address written with "HTTPS" passes
    // too.
    channel->setEnabled(web);
    buttonRow->addWidget(channel);
    column->addWidget(buttons, 0, Qt::AlignHCenter);
    // Takes the height left over, so that the panel stays at the top and doesn't spread over a
    // tall window.
    column->addStretch(1);

    // The function is tested at the click, since calling an empty std::function throws. With the
    // view as context, the connection ends when the view goes.
    connect(newProject_, &QToolButton::clicked, this, [this] {
        if (actions_.newProject) actions_.newProject();
    });
    connect(addSample_, &QPushButton::clicked, this, [this] {
        if (actions_.addSample) actions_.addSample();
    });
    // Needs no test of its own: a disabled button emits no click, and `actions_` doesn't change
    // after the scheme was checked above.
    connect(channel, &QPushButton::clicked, this, [this] { QDesktopServices::openUrl(actions_.channel); });
}
