/*
 * Keeps a column of widgets in step with the controller. A change of mode, selection or options
 * leads to one refresh(), which lists the wanted ids, takes matching widgets out of byId_, makes
 * the others, deletes what is left over and lays the column out again. order_ then holds the
 * result; pressable() filters it afresh each time, and the keyboard code picks its control from
 * that. keyboard_ remembers the marked control, while placeRing() decides whether and where the
 * ring is seen.
 */
#include "app/toolbar/sidecontrolsbar.h"

#include "app/shell/glass.h"
#include "app/toolbar/buttonstyles.h"
#include "app/toolbar/commandbuttons.h"
#include "app/toolbar/commandtoggles.h"
#include "app/toolbar/optiontoggle.h"
#include "bridge/control/zephancontrol.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

namespace {

// The ring round the control the keyboard is on; it takes no clicks.
class KeyboardRing : public QWidget {
public:
    // The ring stays outside the layout and out of the Tab order, hidden until placeRing() gives
    // it a geometry.
    explicit KeyboardRing(QWidget* parent) : QWidget(parent) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
        hide();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
        painter.setBrush(Qt::NoBrush);
        // A pen 2 wide reaches 1 to each side of its path, so the inset of 1 keeps the whole
        // stroke inside the widget.
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 6, 6);
    }
};

// The keys the bar takes itself, before any shortcut of the window.
bool isBarKey(QKeyEvent const& key) {
    // The keypad flag is ignored so that keypad arrows and Enter count too; with Shift or Ctrl
    // held, the same keys go on to the window.
    if ((key.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    switch (key.key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter: return true;
    default: return false;
    }
}

}  // namespace

BarOnSideControlsView::BarOnSideControlsView(ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QWidget(parent), control_(control), scheme_(scheme), column_(new QVBoxLayout(this)),
      ring_(new KeyboardRing(this)) {
    setObjectName(QStringLiteral("BarOnSideControlsView"));
    // Tab brings the keys here; a click leaves them with the 3D view.
    column_->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column_->setSpacing(0);
    // The bar always takes the size its layout asks for, so a holder can place it but not stretch
    // it.
    column_->setSizeConstraint(QLayout::SetFixedSize);
    for (auto changed : {&ZephanControl::modeChanged, &ZephanControl::currentSelectionChanged,
                         &ZephanControl::optionIconsToogleChanged})
        connect(&control_, changed, this, &BarOnSideControlsView::scheduleRefresh);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, qOverload<>(&QWidget::update));
    // Fills the column at once, so the bar has its controls and size before the first signal
    // arrives.
    refresh();
}

std::vector<QWidget*> BarOnSideControlsView::controls() const { return order_; }

int BarOnSideControlsView::columnHeight() const {
    // Without content of its own the tool has only options, or nothing, so the real height stands
    // in. Otherwise padding and content heights are summed: with kPadding 3 and controls 28, 28
    // and 9 high, 6 + 65 = 71. The sum counts no gaps because the layout's spacing is 0.
    if (contentCount_ == 0) return height();
    int column = 2 * kPadding;
    for (std::size_t i = 0; i < contentCount_ && i < order_.size(); ++i) column += order_[i]->sizeHint().height();
    return column;
}

void BarOnSideControlsView::scheduleRefresh() {
    // Several signals in the same turn share one rebuild.
    if (refreshPending_) return;
    refreshPending_ = true;
    QTimer::singleShot(0, this, [this] {
        // A direct refresh() in the meantime clears the flag, and the timer then has nothing to
        // do.
        if (refreshPending_) refresh();
    });
}

// Called by refresh() only for an id that has no widget yet. A toggle or button item must carry a
// command, since it is dereferenced here.
QWidget* BarOnSideControlsView::make(SideBarItem const& item) {
    switch (item.kind) {
    case SideBarItem::Kind::separator: return new zpButtonSeparator(scheme_, this);
    case SideBarItem::Kind::toggle: return new zpToogleCommand(*item.command, control_, scheme_, this);
    case SideBarItem::Kind::button: break;
    }
    if (!item.needsSketchElementSelection) return new zpButtonCommand(*item.command, true, control_, scheme_, this);
    auto* button = new zpButtonCommand(*item.command, control_.isSketchElementSelected(), control_, scheme_, this);
    // The button is the connection's context, so the connection ends when a rebuild deletes the
    // button.
    connect(&control_, &ZephanControl::isSketchElementSelectedChanged, button,
            [this, button] { button->setEnabled(control_.isSketchElementSelected()); });
    return button;
}

void BarOnSideControlsView::refresh() {
    refreshPending_ = false;
    // Each control by its identity, with how to make it when it is new.
    struct Slot {
        QString id;
        std::function<QWidget*()> make;
    };
    std::vector<Slot> wanted;
    // The item is captured by copy, because the list it comes from is gone once this loop ends.
    for (auto const& item : sideBarContent(control_.mode(), control_.currentSelection()))
        wanted.push_back({item.id, [this, item] { return make(item); }});
    const std::size_t contentCount = wanted.size();
    for (auto const& option : control_.optionIconsToogle()) {
        // An option is the same control for as long as the engine keeps the same object.
        wanted.push_back({QStringLiteral("option:%1").arg(quintptr(option.get()), 0, 16), [this, option] {
                             return new zpOptionToogleItem(option->icon(), option->label(), option->uniqueId(),
                                                           control_, scheme_, this);
                         }});
    }

    std::map<QString, QWidget*> kept;
    std::vector<QWidget*> order;
    for (auto const& place : wanted) {
        QWidget* widget = nullptr;
        // A reused widget leaves byId_, so after the loop the map holds just those no longer
        // wanted. Ids must be unique within one list, as both maps keep one widget per id.
        if (auto found = byId_.find(place.id); found != byId_.end()) {
            widget = found->second;
            byId_.erase(found);
        } else {
            widget = place.make();
        }
        kept[place.id] = widget;
        order.push_back(widget);
    }
    for (auto& [id, gone] : byId_) {
        // Deletion waits for the event loop, so the widget is hidden now to keep it from showing
        // beside the new column.
        gone->hide();
        gone->deleteLater();
    }
    byId_ = std::move(kept);
    order_ = std::move(order);
    contentCount_ = contentCount;

    while (column_->count() > 0) delete column_->takeAt(0);
    // The old layout items went without their widgets, so kept widgets can be added again in the
    // new order. Separators take the full width, the rest are centred.
    for (QWidget* widget : order_) {
        if (qobject_cast<zpButtonSeparator*>(widget))
            column_->addWidget(widget);
        else
            column_->addWidget(widget, 0, Qt::AlignHCenter);
        // A child made after its parent is on screen stays hidden until it is shown explicitly.
        widget->show();
    }
    // The layout has to run first: adjustSize() and placeRing() below depend on the new geometry.
    column_->activate();
    adjustSize();
    // The ring stays on its control, or goes to the one now in its place.
    if (keyboard_ && std::find(order_.begin(), order_.end(), keyboard_.data()) == order_.end()) keyboard_ = nullptr;
    // An empty bar is no stop for Tab.
    setFocusPolicy(pressable().empty() ? Qt::NoFocus : Qt::TabFocus);
    placeRing();
    update();
    // Emitted last, so a holder that reads the size, controls() or columnHeight() in its slot
    // finds the finished column.
    emit contentChanged();
}

// isHidden() is true only for a widget hidden itself, not for one whose parent is not shown yet.
// With isVisible(), the refresh in the constructor would find no controls and take the bar out of
// the Tab order.
std::vector<QWidget*> BarOnSideControlsView::pressable() const {
    std::vector<QWidget*> controls;
    for (QWidget* widget : order_)
        if (!qobject_cast<zpButtonSeparator*>(widget) && widget->isEnabled() && !widget->isHidden())
            controls.push_back(widget);
    return controls;
}

// Falls back to the first pressable control when the marked one is disabled, but leaves keyboard_
// alone, so the mark counts again once that control is enabled.
QWidget* BarOnSideControlsView::keyboardControl() const {
    const auto controls = pressable();
    if (keyboard_ && std::find(controls.begin(), controls.end(), keyboard_.data()) != controls.end()) return keyboard_;
    return controls.empty() ? nullptr : controls.front();
}

void BarOnSideControlsView::markForKeyboard(QWidget* control) {
    keyboard_ = control;
    placeRing();
    if (!control) return;
    // Only the nearest scroll area above the bar is scrolled, with kPadding kept free above and
    // below the control.
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->ensureWidgetVisible(control, 0, kPadding);
            break;
        }
}

void BarOnSideControlsView::placeRing() {
    QWidget* control = hasFocus() ? keyboardControl() : nullptr;
    if (!control) {
        ring_->hide();
        return;
    }
    // Ring and controls are children of the bar, so the geometry carries over unchanged. Controls
    // made since the last call lie above the ring, hence the raise().
    ring_->setGeometry(control->geometry());
    ring_->raise();
    ring_->show();
    ring_->update();
}

void BarOnSideControlsView::hoverWhereThePointerIs() {
    for (QWidget* widget : order_)
        if (auto* button = qobject_cast<StyledButton*>(widget)) button->hoverWhereThePointerIs();
}

// Qt offers a key as ShortcutOverride before it tries shortcuts. Accepting it here makes the key
// arrive in keyPressEvent() instead of triggering a window shortcut.
bool BarOnSideControlsView::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isBarKey(static_cast<QKeyEvent&>(*event))) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void BarOnSideControlsView::keyPressEvent(QKeyEvent* event) {
    const auto controls = pressable();
    QWidget* current = keyboardControl();
    if (!isBarKey(*event) || !current) {
        QWidget::keyPressEvent(event);
        return;
    }
    // keyboardControl() chooses from the same pressable list, so the index is in range. The ends
    // do not wrap: with five controls, Down on index 4 gives min(5, 4) = 4.
    const auto at = int(std::find(controls.begin(), controls.end(), current) - controls.begin());
    const int last = int(controls.size()) - 1;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Left: markForKeyboard(controls[std::max(at - 1, 0)]); break;
    case Qt::Key_Down:
    case Qt::Key_Right: markForKeyboard(controls[std::min(at + 1, last)]); break;
    case Qt::Key_Home: markForKeyboard(controls.front()); break;
    case Qt::Key_End: markForKeyboard(controls.back()); break;
    default:
        // Held down, the key presses once.
        markForKeyboard(current);
        if (auto* button = qobject_cast<QAbstractButton*>(current); button && !event->isAutoRepeat()) button->click();
        break;
    }
}

// Marking the control again on entry also scrolls it into view.
void BarOnSideControlsView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    markForKeyboard(keyboardControl());
}

// Focus is already gone here, so placeRing() hides the ring; keyboard_ stays, and Tab returns to
// the same control.
void BarOnSideControlsView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    placeRing();
}

void BarOnSideControlsView::paintEvent(QPaintEvent*) {
    if (order_.empty()) return;
    QPainter painter(this);
    paintGlass(painter, QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), GlassKind::Panel, scheme_.scheme());
}
