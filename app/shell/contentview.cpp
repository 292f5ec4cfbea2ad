#include "app/shell/contentview.h"

#include "app/services/usersettings.h"
#include "app/shell/colorselectview.h"
#include "app/shell/topmessages.h"
#include "app/toolbar/sidecontrolsbar.h"

#include <QSettings>

ContentView::ContentView(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme,
                         ViewFactory const& makeView, InterimValueField::Parse parse, QWidget* parent)
    : QWidget(parent), engine_(engine), control_(control), scheme_(scheme) {
    setObjectName(QStringLiteral("ContentView"));
    view_ = makeView ? makeView(this) : new QWidget(this);
    view_->setObjectName(QStringLiteral("MainView"));
    view_->setFocusPolicy(Qt::StrongFocus);
    messages_ = new TopMessages(control, scheme, this);
    auto* side = new BarOnSideControlsView(control, scheme, this);
    connect(side, &BarOnSideControlsView::contentChanged, this, &ContentView::relayout);
    side_ = side;
    infoBar_ = new QWidget(this);
    infoBar_->setObjectName(QStringLiteral("InfoBarSlot"));
    infoBar_->setFixedSize(0, 0);
    valueField_ = new InterimValueField(engine, control, std::move(parse), this);
    valueField_->setFixedWidth(150);
    valueField_->hide();
    connect(valueField_, &InterimValueField::finished, this, [this] { view_->setFocus(); });
    // Connected after the strip's own: it has its new size when the layout runs.
    for (auto changed : {&ZephanControl::uiErrorMessageChanged, &ZephanControl::uiMessageChanged,
                         &ZephanControl::uiTitleChanged})
        connect(&control_, changed, this, &ContentView::relayout);
    connect(&control_, &ZephanControl::showKeyPadInputIdChanged, this, &ContentView::showValueField);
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
    if (control_.showKeyPadInputId()) {
        valueField_->clear();
        valueField_->show();
        valueField_->raise();
        valueField_->setFocus();
    } else {
        valueField_->hide();
    }
    relayout();
}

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
    const QRect area = rect();
    view_->setGeometry(area);
    const bool left = orientation_ == InterfaceOrientation::Left;

    side_->adjustSize();
    const QSize sideSize = side_->sizeHint();
    const int sideX = left ? kEdgeMargin : area.width() - kEdgeMargin - sideSize.width();
    side_->setGeometry(sideX, (area.height() - sideSize.height()) / 2, sideSize.width(), sideSize.height());

    const QSize infoSize = infoBar_->size();
    const int infoX = left ? area.width() - kEdgeMargin - infoSize.width() : kEdgeMargin;
    infoBar_->move(infoX, area.height() - kEdgeMargin - infoSize.height());

    const QSize messageSize(std::min(messages_->sizeHint().width(), area.width()), TopMessages::kHeight);
    messages_->setGeometry((area.width() - messageSize.width()) / 2, kMessagesTop, messageSize.width(),
                           messageSize.height());

    const QSize fieldSize = valueField_->sizeHint().expandedTo(QSize(150, 0));
    valueField_->setGeometry((area.width() - fieldSize.width()) / 2, (area.height() - fieldSize.height()) / 2,
                             fieldSize.width(), fieldSize.height());
    if (colorPicker_) {
        // At the top, on the info bar's side.
        const QSize pickerSize = colorPicker_->sizeHint();
        const int pickerX = left ? area.width() - kColorPickerMargin - pickerSize.width() : kColorPickerMargin;
        colorPicker_->setGeometry(pickerX, kColorPickerMargin, pickerSize.width(), pickerSize.height());
    }
    for (QWidget* overlay : {static_cast<QWidget*>(messages_), side_, infoBar_, static_cast<QWidget*>(valueField_)})
        overlay->raise();
    if (colorPicker_) colorPicker_->raise();
}
