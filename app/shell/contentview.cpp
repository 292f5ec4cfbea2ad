#include "app/shell/contentview.h"

#include "app/services/usersettings.h"
#include "app/shell/assets.h"
#include "app/shell/colorselectview.h"
#include "app/shell/keyboardfocusring.h"
#include "app/shell/topmessages.h"
#include "app/shell/tutorialtipview.h"
#include "app/toolbar/sidecontrolsbar.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>

ContentView::ContentView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme,
                         ViewFactory const& makeView, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), scheme_(scheme) {
    setObjectName(QStringLiteral("ContentView"));
    view_ = makeView ? makeView(this) : new QWidget(this);
    view_->setObjectName(QStringLiteral("MainView"));
    view_->setFocusPolicy(Qt::StrongFocus);
    new KeyboardFocusRing(*view_);
    messages_ = new TopMessages(control, scheme, this);
    sideHolder_ = new QScrollArea(this);
    sideHolder_->setObjectName(QStringLiteral("SideControlsHolder"));
    sideHolder_->setFrameShape(QFrame::NoFrame);
    sideHolder_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sideHolder_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    sideHolder_->setFocusPolicy(Qt::NoFocus);
    // Only the bar's glass shows; the view is seen around it.
    for (QWidget* clear : {static_cast<QWidget*>(sideHolder_), sideHolder_->viewport()}) {
        clear->setAutoFillBackground(false);
        clear->setAttribute(Qt::WA_TranslucentBackground);
        QPalette none = clear->palette();
        none.setColor(QPalette::Window, Qt::transparent);
        none.setColor(QPalette::Base, Qt::transparent);
        clear->setPalette(none);
    }
    side_ = new BarOnSideControlsView(control, scheme, sideHolder_);
    sideHolder_->setWidget(side_);
    // Scrolled by the wheel, the column moves under a pointer that stays still.
    connect(sideHolder_->verticalScrollBar(), &QScrollBar::valueChanged, side_,
            &BarOnSideControlsView::hoverWhereThePointerIs);
    connect(side_, &BarOnSideControlsView::contentChanged, this, &ContentView::relayout);
    infoBar_ = new InfoView(control, scheme, this);
    geometryInfo_ = new GeometryInfoView(control, scheme, 1.0, this);
    new TutorialTipView(control, scheme, *this);
    // Connected after the strip's own: it has its new size when the layout runs.
    for (auto changed : {&ZephanControl::uiErrorMessageChanged, &ZephanControl::uiMessageChanged,
                         &ZephanControl::uiTitleChanged, &ZephanControl::activeSketchChanged,
                         &ZephanControl::geometryInfoChanged})
        connect(&control_, changed, this, &ContentView::relayout);
    connect(&control_, &ZephanControl::showKeyPadInputIdChanged, this, &ContentView::showValueField);
    connect(&UserSettings::standard(), &UserSettings::changed, this, [this](QString const& key) {
        if (key == QLatin1String(settingskeys::interfaceOrientation)) refreshOrientation();
    });
    // A turn later: the engine seeds the colour right after it shows the panel, and
    // a panel made in between would take the seed for the user's choice.
    connect(&control_, &ZephanControl::isColorPickerPresentedChanged, this, &ContentView::updateColorPicker,
            Qt::QueuedConnection);
    refreshOrientation();
}

void ContentView::refreshOrientation() {
    orientation_ = QSettings().value(QStringLiteral("interfaceOrientation"), 0).toInt() == 1
                       ? InterfaceOrientation::Right
                       : InterfaceOrientation::Left;
    relayout();
}

void ContentView::resizeEvent(QResizeEvent*) { relayout(); }

void ContentView::showValueField() {
    const std::optional<int64_t> id = control_.showKeyPadInputId();
    // The same field again keeps its keypad and what was typed in it.
    if (valueField_ && id && valueField_->uniqueInputID() == *id) return;
    if (valueField_) {
        // Deleted later: the keypad may be closing itself from inside its own key handling.
        valueField_->hide();
        valueField_->deleteLater();
        valueField_ = nullptr;
    }
    if (!id) return;
    auto colors = [this](std::string_view name) { return Assets::color(name, scheme_.scheme()); };
    valueField_ = new InputKeypadContainer(engine_, control_, *id, colors, false, {}, this);
    connect(valueField_, &InputKeypadContainer::focusToView, view_, [this] { view_->setFocus(); });
    placeValueField();
    valueField_->show();
    valueField_->takeFocus();
}

void ContentView::placeValueField() {
    if (!valueField_) return;
    valueField_->setGeometry(rect());
    valueField_->raise();
    // The tool's column stays in reach: Done takes what was typed and ends the tool at once.
    valueField_->letClicksThrough(sideHolder_->isVisible() ? QRegion(sideHolder_->geometry()) : QRegion());
}

QWidget* ContentView::sideControls() const { return sideHolder_; }

ColorSelectView* ContentView::colorPicker() const { return colorPicker_; }

void ContentView::updateColorPicker() {
    if (control_.isColorPickerPresented() && !colorPicker_) {
        colorPicker_ = new ColorSelectView(engine_, control_, scheme_, UserSettings::standard(), this);
        colorPicker_->show();
    } else if (!control_.isColorPickerPresented() && colorPicker_) {
        delete colorPicker_.data();
    }
    relayout();
}

void ContentView::relayout() {
    // Tab reaches the tool's column before the view, which keeps Tab for its tools; moved
    // into the window, the pieces may come in another order.
    if (side_->nextInFocusChain() != view_) QWidget::setTabOrder(side_, view_);
    const QRect area = rect();
    view_->setGeometry(area);
    const bool left = orientation_ == InterfaceOrientation::Left;

    side_->adjustSize();
    QSize sideSize = side_->sizeHint();
    // Lower than the column, the view scrolls it, its scroll bar beside it.
    const int room = std::max(area.height() - 2 * kEdgeMargin, 0);
    if (sideSize.height() > room) {
        sideSize = QSize(sideSize.width() + sideHolder_->verticalScrollBar()->sizeHint().width(), room);
        sideHolder_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    } else {
        sideHolder_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    const int sideX = left ? kEdgeMargin : area.width() - kEdgeMargin - sideSize.width();
    // Centred on the tool's column; the options hang below it, inside the view where it fits.
    int sideY = (area.height() - side_->columnHeight()) / 2;
    sideY = std::max(std::min(sideY, area.height() - kEdgeMargin - sideSize.height()), kEdgeMargin);
    sideHolder_->setGeometry(sideX, sideY, sideSize.width(), sideSize.height());

    const QSize infoSize = infoBar_->sizeHint();
    const int infoX = left ? area.width() - kEdgeMargin - infoSize.width() : kEdgeMargin;
    infoBar_->setGeometry(infoX, area.height() - kEdgeMargin - infoSize.height(), infoSize.width(),
                          infoSize.height());

    // The pill itself sits kEdgeMargin above the bottom; its widget keeps room for the pulse.
    const QSize readoutSize = geometryInfo_->sizeHint();
    geometryInfo_->setGeometry((area.width() - readoutSize.width()) / 2,
                               area.height() - kEdgeMargin - readoutSize.height() + GeometryInfoView::kPulseMargin,
                               readoutSize.width(), readoutSize.height());

    const QSize messageSize(std::min(messages_->sizeHint().width(), area.width()), TopMessages::kHeight);
    messages_->setGeometry((area.width() - messageSize.width()) / 2, kMessagesTop, messageSize.width(),
                           messageSize.height());

    if (colorPicker_) {
        // At the top, on the info bar's side.
        const QSize pickerSize = colorPicker_->sizeHint();
        const int pickerX = left ? area.width() - kColorPickerMargin - pickerSize.width() : kColorPickerMargin;
        colorPicker_->setGeometry(pickerX, kColorPickerMargin, pickerSize.width(), pickerSize.height());
    }
    for (QWidget* overlay : {static_cast<QWidget*>(messages_), static_cast<QWidget*>(geometryInfo_),
                             static_cast<QWidget*>(sideHolder_), static_cast<QWidget*>(infoBar_)})
        overlay->raise();
    if (colorPicker_) colorPicker_->raise();
    placeValueField();
    updateSafeArea();
    updateLabelKeepOut();
}

void ContentView::updateLabelKeepOut() {
    constexpr int kBelowBanner = 6;
    std::optional<QRect> area;
    if (!messages_->isHidden() && messages_->form() != TopMessages::Form::None)
        area = messages_->geometry().adjusted(0, 0, 0, kBelowBanner);
    if (area == labelKeepOut_) return;
    labelKeepOut_ = area;
    // The engine takes clicks on labels where the view draws them.
    std::optional<zp::float4> keepOut;
    if (area) keepOut = zp::float4{float(area->left()), float(area->top()), float(area->right() + 1), float(area->bottom() + 1)};
    engine_.setLabelKeepOut(keepOut);
    emit labelKeepOutChanged(area);
}

void ContentView::updateSafeArea() {
    // The side controls take a full-height column at their edge, on either side, and the
    // info bar a band along the bottom; the model is fitted and the gizmo placed in what
    // they leave. The engine hears only real changes.
    const QRect area = view_->rect();
    QRect free = area;
    const QRect side = sideHolder_->geometry();
    if (!side_->isHidden() && !side.isEmpty()) {
        if (orientation_ == InterfaceOrientation::Left)
            free.setLeft(std::min(side.right() + 1, area.right()));
        else
            free.setRight(std::max(side.left() - 1, area.left()));
    }
    if (!infoBar_->isHidden() && !infoBar_->geometry().isEmpty())
        free.setBottom(std::max(infoBar_->geometry().top() - 1, free.top()));
    if (free == safeArea_) return;
    safeArea_ = free;
    engine_.setViewPortSafeInsets({float(free.left()), float(free.top()), float(area.right() - free.right()),
                                   float(area.bottom() - free.bottom())});
    emit safeAreaChanged(free);
}
