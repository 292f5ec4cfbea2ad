// The view input state machine: a left press waits to become a click (after the
// double-click interval), a double click, or a drag once it moves 10 points. The
// engine hears input in the order it came: whatever cannot belong to a double click
// sends a waiting click first.
#include "app/view3d/viewinputhandler.h"

#include "app/services/usersettings.h"
#include "bridge/enginecalls.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QScreen>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <cmath>

namespace view3d {

namespace {

constexpr auto kPointer = zp::TouchEvent::Source::Pointer;

bool finite(float2 v) { return std::isfinite(v.x) && std::isfinite(v.y); }

}  // namespace

// On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
// which is why the two look crossed here. On other platforms the Ctrl key therefore counts as
// Command. Modifiers combine: Ctrl and Shift together give Shift | Command.
zp::TouchEvent::KeyModifier modifierMask(Qt::KeyboardModifiers modifiers) {
    zp::TouchEvent::KeyModifier mask = 0;
    if (modifiers & Qt::ShiftModifier) mask |= zp::TouchEvent::Shift;
    if (modifiers & Qt::MetaModifier) mask |= zp::TouchEvent::Control;
    if (modifiers & Qt::AltModifier) mask |= zp::TouchEvent::Option;
    if (modifiers & Qt::ControlModifier) mask |= zp::TouchEvent::Command;
    return mask;
}

ViewInputHandler::ViewInputHandler(QWidget& view, Hooks hooks) : QObject(&view), view(view), hooks(std::move(hooks)) {
    // Without tracking, Qt sends moves only while a button is held, and the engine would get no
    // hover positions.
    view.setMouseTracking(true);
    view.setFocusPolicy(Qt::StrongFocus);
    view.setAcceptDrops(true);
    view.grabGesture(Qt::PinchGesture);
    clickTimer.setSingleShot(true);
    // Read once, so a later change of the system's interval does not reach this handler.
    clickTimer.setInterval(QGuiApplication::styleHints()->mouseDoubleClickInterval());
    connect(&clickTimer, &QTimer::timeout, this, [this] { deliverClickAndHeldMove(); });
    // As an event filter the handler sees each event before the view does; returning true keeps it
    // from the view.
    view.installEventFilter(this);
}

float2 ViewInputHandler::viewSize() const { return {float(view.width()), float(view.height())}; }

float2 ViewInputHandler::viewPoint(QPointF position) const {
    // The engine's view points have their origin at the lower left, y upwards.
    return {float(position.x()), float(view.height() - position.y())};
}

ViewRect ViewInputHandler::safeArea() const {
    if (hooks.safeArea) return hooks.safeArea();
    return {0, 0, float(view.width()), float(view.height())};
}

ViewInputHandler::Ray ViewInputHandler::rayAt(QPointF position) const {
    float2 const size = viewSize();
    // Before the first layout there is no view to aim through.
    if (size.x <= 0 || size.y <= 0 || !hooks.viewMatrices) return {};
    // The ray depends on the camera at the time of the call, so a stored position has to be sent
    // before the camera moves.
    PickRay const ray = hooks.viewMatrices().pickRay(viewPoint(position), size);
    // A degenerate camera can produce infinite or NaN values. The flag lets the callers drop such
    // a ray instead of handing it to the engine.
    bool const valid = std::isfinite(ray.origin.x) && std::isfinite(ray.direction.x) && std::isfinite(ray.tolerance);
    return {ray, valid};
}

bool ViewInputHandler::onGizmo(QPointF position) const {
    return hooks.gizmo && hooks.gizmo->hitTest(viewSize(), safeArea(), viewPoint(position));
}

// The pointer calls share one signature, so the call to make is passed as a member pointer.
// Without a valid ray or an engine the input is dropped silently.
void ViewInputHandler::sendPointer(void (EngineCalls::*call)(zp::TouchEvent::Source, zp::float3, zp::float3,
                                                             zp::TouchEvent::KeyModifier, float),
                                   QPointF position, Qt::KeyboardModifiers modifiers) {
    Ray const r = rayAt(position);
    if (!r.valid || !hooks.engine) return;
    (hooks.engine->*call)(kPointer, r.ray.origin, r.ray.direction, modifierMask(modifiers), r.ray.tolerance);
}

// Chooses by exact modifiers: with panWithShift, Shift pans and no modifier orbits; otherwise,
// also without settings, the two are swapped. Ctrl+Shift equals neither case and gives None, which
// leaves Ctrl free for zooming.
ViewInputHandler::Navigation ViewInputHandler::navigation(Qt::KeyboardModifiers modifiers) const {
    bool const panWithShift =
        hooks.settings && hooks.settings->view().panZoomMode() == GeneralSettings::PanZoomMode::panWithShift;
    bool const shiftOnly = modifiers == Qt::ShiftModifier;
    bool const none = modifiers == Qt::NoModifier;
    if (shiftOnly) return panWithShift ? Navigation::Pan : Navigation::Orbit;
    if (none) return panWithShift ? Navigation::Orbit : Navigation::Pan;
    return Navigation::None;
}

void ViewInputHandler::navigate(Navigation how, float2 delta) {
    if (!hooks.gimbal || !finite(delta)) return;
    if (how == Navigation::Orbit) {
        hooks.gimbal->rotate(delta);
    } else if (how == Navigation::Pan && hooks.viewMatrices) {
        ViewMatrices const matrices = hooks.viewMatrices();
        // Both pans get the same matrices the projection was read from, so the choice and the
        // movement fit one camera state.
        if (matrices.perspective)
            hooks.gimbal->panPerspective(matrices, delta);
        else
            hooks.gimbal->panOrthographic(matrices, delta);
    }
}

void ViewInputHandler::deliverClick() {
    // The gizmo lies over the scene, so a click on it is handled there and the engine does not
    // hear of it. A true onGizmo also guarantees that hooks.gizmo is set.
    if (onGizmo(clickPosition)) {
        hooks.gizmo->click(viewSize(), safeArea(), viewPoint(clickPosition));
        return;
    }
    sendPointer(&EngineCalls::pointerClick, clickPosition, clickModifiers);
}

void ViewInputHandler::deliverClickAndHeldMove() {
    deliverClick();
    // The exchange empties heldMove as it is read, so the move is sent once. It follows the click
    // because the pointer moved after clicking.
    if (const auto move = std::exchange(heldMove, std::nullopt))
        sendPointer(&EngineCalls::pointerMoved, move->first, move->second);
}

// Ends the wait early. Input that must not overtake the click calls this before doing its own
// work. The timer is stopped first, or it would deliver the same click again.
void ViewInputHandler::deliverWaitingClick() {
    if (!clickWaiting()) return;
    clickTimer.stop();
    deliverClickAndHeldMove();
}

bool ViewInputHandler::nearWaitingClick(QPointF position) const {
    return QLineF(position, clickPosition).length() <= QGuiApplication::styleHints()->mouseDoubleClickDistance();
}

void ViewInputHandler::sendScreenMetrics() {
    QScreen const* screen = view.screen();
    if (!screen || !hooks.engine) return;
    double const ratio = screen->devicePixelRatio();
    // QScreen gives its size in device-independent pixels; the ratio turns it into physical ones.
    float2 const pixels{float(screen->size().width() * ratio), float(screen->size().height() * ratio)};
    QSizeF const millimetres = screen->physicalSize();
    float dpi = 100, scale = 1;
    if (millimetres.width() > 0 && millimetres.height() > 0) {
        // 25.4 millimetres make an inch: 3840 pixels over 600 mm are about 162.6 dpi and a scale
        // of about 1.63. A screen that reports no physical size keeps 100 and 1.
        dpi = float(pixels.x / (millimetres.width() / 25.4));
        scale = dpi / 100;
    }
    hooks.engine->setScreen(pixels, float(ratio), dpi, scale);
}

bool ViewInputHandler::mousePress(QMouseEvent& event) {
    // Only a left press near the waiting click can still make it a double click.
    if (event.button() != Qt::LeftButton || !nearWaitingClick(event.position())) deliverWaitingClick();
    if (event.button() == Qt::LeftButton) {
        // While the second press of a double click is held, another left press must not turn it
        // into a new click or drag. The release resets the state.
        if (left == LeftState::SecondPress) return true;
        left = LeftState::Pressed;
        pressPosition = event.position();
        pressModifiers = event.modifiers();
        return true;
    }
    if (event.button() == Qt::RightButton) {
        rightDown = true;
        rightDragged = false;
        // rightPress stays put for telling a click from a drag, while rightPrevious follows the
        // pointer to give each move's delta.
        rightPrevious = rightPress = event.position();
        return true;
    }
    return false;
}

bool ViewInputHandler::mouseMove(QMouseEvent& event) {
    QPointF const position = event.position();
    // Tested before the left button, so with both held the right drag steers the camera and the
    // left state waits.
    if (event.buttons() & Qt::RightButton && rightDown) {
        // Three points of travel make it a drag for good: coming back to the start does not bring
        // the context menu back. The camera follows from the first move, even below this distance.
        if (QLineF(position, rightPress).length() >= 3) rightDragged = true;
        // The y difference is reversed so that upwards counts as positive: moving from y = 100 to
        // y = 90 gives +10.
        float2 const delta{float(position.x() - rightPrevious.x()), float(rightPrevious.y() - position.y())};
        rightPrevious = position;
        Navigation const how = navigation(event.modifiers());
        // Ctrl matches no navigation mode and zooms instead: a move of 10 points upwards passes
        // 0.1.
        if (how != Navigation::None)
            navigate(how, delta);
        else if (event.modifiers() & Qt::ControlModifier && hooks.gimbal && finite(delta))
            hooks.gimbal->zoomByMagnification(delta.y / 100);
        return true;
    }
    if (event.buttons() & Qt::LeftButton) {
        switch (left) {
        case LeftState::Pressed:
            if (QLineF(position, pressPosition).length() < kDragThreshold) return true;
            // The press position decides what is dragged, not where the pointer is once the
            // threshold is passed.
            if (onGizmo(pressPosition)) {
                left = LeftState::DraggingGizmo;
                // Falling through with the press as the previous position makes the first rotation
                // cover the whole way so far: a press at x = 100 and a move to x = 112 turn by 12,
                // so nothing is lost to the threshold.
                previousGizmoPosition = pressPosition;
                [[fallthrough]];
            } else {
                left = LeftState::Dragging;
                // An earlier click may still be waiting if this press landed near it. It goes out
                // before the drag starts, which keeps the engine's input in order.
                deliverWaitingClick();
                // The drag starts at the press, so the engine picks what was under the pointer
                // then. The current position follows with the next move.
                sendPointer(&EngineCalls::pointerDragStart, pressPosition, event.modifiers());
                return true;
            }
        case LeftState::DraggingGizmo: {
            float2 const now = viewPoint(position), before = viewPoint(previousGizmoPosition);
            previousGizmoPosition = position;
            if (hooks.gimbal) hooks.gimbal->rotateAboutOrigin({now.x - before.x, now.y - before.y});
            return true;
        }
        case LeftState::Dragging:
            sendPointer(&EngineCalls::pointerDragMoved, position, event.modifiers());
            return true;
        // Moves during the second press of a double click end here and send nothing.
        default:
            return true;
        }
    }
    if (event.buttons() != Qt::NoButton) return false;
    // A small move near the waiting click may still lie between the two presses of a double click,
    // so it is kept back. Only the latest one is held. A move further away ends the wait below:
    // the click goes first, then the move.
    if (clickWaiting() && nearWaitingClick(position)) {
        heldMove = {position, event.modifiers()};
        return false;
    }
    deliverWaitingClick();
    sendPointer(&EngineCalls::pointerMoved, position, event.modifiers());
    return false;
}

bool ViewInputHandler::mouseRelease(QMouseEvent& event) {
    if (event.button() == Qt::RightButton) {
        // The menu opens on release, and only if the right press was seen here and did not become
        // a drag. It gets the global position because a popup is placed in screen coordinates.
        bool const showMenu = rightDown && !rightDragged;
        rightDown = false;
        if (showMenu && hooks.showContextMenu) hooks.showContextMenu(event.globalPosition().toPoint());
        return true;
    }
    if (event.button() != Qt::LeftButton) return false;
    LeftState const state = left;
    // Reset before the switch, so every left release ends in Idle, including those after a gizmo
    // drag or a second press, which send nothing.
    left = LeftState::Idle;
    switch (state) {
    case LeftState::Pressed:
        // A click waits for the double-click interval, so a double click sends no click.
        deliverWaitingClick();
        // The click keeps the place and modifiers of the press; what changed up to the release,
        // less than a drag's distance, does not count.
        clickPosition = pressPosition;
        clickModifiers = pressModifiers;
        clickTimer.start();
        break;
    case LeftState::Dragging:
        sendPointer(&EngineCalls::pointerDragEnd, event.position(), event.modifiers());
        break;
    default:
        break;
    }
    return true;
}

bool ViewInputHandler::mouseDoubleClick(QMouseEvent& event) {
    if (event.button() != Qt::LeftButton) return false;
    // Drops the first click: the engine hears the double click alone.
    clickTimer.stop();
    // The moves between the two presses came before the second one.
    if (const auto move = std::exchange(heldMove, std::nullopt))
        sendPointer(&EngineCalls::pointerMoved, move->first, move->second);
    // Qt sends this event in place of the second press, so the state is set here. It keeps the
    // following moves and the release from making another click or drag.
    left = LeftState::SecondPress;
    if (onGizmo(event.position()))
        hooks.gizmo->click(viewSize(), safeArea(), viewPoint(event.position()));
    else
        sendPointer(&EngineCalls::pointerDoubleClick, event.position(), event.modifiers());
    return true;
}

bool ViewInputHandler::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &view) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        return mousePress(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseMove:
        return mouseMove(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonRelease:
        return mouseRelease(static_cast<QMouseEvent&>(*event));
    case QEvent::MouseButtonDblClick:
        return mouseDoubleClick(static_cast<QMouseEvent&>(*event));
    case QEvent::Wheel: {
        // The waiting click's ray is aimed through the view as it is before the camera moves.
        deliverWaitingClick();
        auto& wheel = static_cast<QWheelEvent&>(*event);
        if (!hooks.gimbal) return true;
        // A mouse wheel reports notches, not pixels: an angle of 120 is one notch and one zoom
        // step, and a finer wheel's 30 gives 0.25.
        if (wheel.pixelDelta().isNull() || wheel.phase() == Qt::NoScrollPhase) {
            hooks.gimbal->zoomBySteps(float(wheel.angleDelta().y()) / 120.0f);
            return true;
        }
        // Touchpad: only the fingers' own motion; momentum after lifting them is ignored.
        if (wheel.phase() != Qt::ScrollUpdate) return true;
        float2 const delta{float(wheel.pixelDelta().x()), float(-wheel.pixelDelta().y())};
        if (!finite(delta)) return true;
        // Ctrl is tested first because navigation() answers None for it. A motion of 5 pixels
        // passes 0.5.
        if (wheel.modifiers() & Qt::ControlModifier)
            hooks.gimbal->zoomByMagnification(float(wheel.pixelDelta().y()) / 10);
        else
            navigate(navigation(wheel.modifiers()), delta);
        return true;
    }
    case QEvent::NativeGesture: {
        deliverWaitingClick();
        auto& gesture = static_cast<QNativeGestureEvent&>(*event);
        // The sum must start anew with each pinch, or the last pinch's total would carry over. The
        // running total is what gets passed: two events of 0.5 pass 0.01 and then 0.02.
        if (gesture.gestureType() == Qt::BeginNativeGesture) pinch = 0;
        if (gesture.gestureType() == Qt::ZoomNativeGesture && std::isfinite(gesture.value()) && hooks.gimbal) {
            pinch += gesture.value();  // accumulated since the pinch began
            hooks.gimbal->zoomByMagnification(float(pinch / 50));
        }
        return true;
    }
    case QEvent::ShortcutOverride: {
        // A key typed after a click is meant for what the click opens: the click goes first.
        deliverWaitingClick();
        auto& key = static_cast<QKeyEvent&>(*event);
        // Keys the controller will take (an open keypad, a focused field) win over window
        // shortcuts; keys held with Ctrl, Alt or Meta are the menus' first (Ctrl+1 is a view).
        if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
        if (hooks.wouldHandleKey && hooks.wouldHandleKey(KeyEquivalent::fromKeyEvent(key))) {
            // Accepting the override makes Qt deliver the key as a normal KeyPress instead of
            // triggering the shortcut. The key itself is handled there, not here.
            key.accept();
            return true;
        }
        return false;
    }
    case QEvent::KeyPress: {
        deliverWaitingClick();
        auto& key = static_cast<QKeyEvent&>(*event);
        // Shift+Tab takes the keyboard one stop back: ignored, the key would go on to the
        // view's parents and move it a second stop.
        if (key.key() == Qt::Key_Backtab) return false;
        if (hooks.onKeyPress && hooks.onKeyPress(KeyEquivalent::fromKeyEvent(key))) return true;
        // An ignored key press travels on to the parent widgets.
        key.ignore();
        return false;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both events.
        auto& drag = static_cast<QDragMoveEvent&>(*event);
        if (!drag.mimeData()->hasColor()) {
            drag.ignore();
            return true;
        }
        // The ray goes through the drop point in this view's own coordinates.
        if (Ray const r = rayAt(drag.position()); r.valid && hooks.engine) {
            // The call is queued so that the drag event returns before the engine works. The
            // lambda copies the engine pointer and the ray, since the event is gone by then, and a
            // queued call is discarded if this handler is destroyed first.
            EngineCalls* engine = hooks.engine;
            QMetaObject::invokeMethod(
                this, [engine, r] { engine->dragColorMoved(r.ray.origin, r.ray.direction, r.ray.tolerance); },
                Qt::QueuedConnection);
        }
        drag.acceptProposedAction();
        return true;
    }
    case QEvent::Drop: {
        auto& drop = static_cast<QDropEvent&>(*event);
        QColor const color = qvariant_cast<QColor>(drop.mimeData()->colorData());
        Ray const r = rayAt(drop.position());
        // The colour was read before this test: missing data only yields an invalid QColor, which
        // is refused here together with a missing ray or engine.
        if (!drop.mimeData()->hasColor() || !color.isValid() || !r.valid || !hooks.engine) {
            drop.ignore();
            return true;
        }
        // A dropped colour may be stored in another model, such as HSV. After the conversion the
        // components run from 0 to 1: (255, 128, 0) becomes about (1, 0.5, 0).
        QColor const rgb = color.toRgb();
        zp::float3 const components{float(rgb.redF()), float(rgb.greenF()), float(rgb.blueF())};
        EngineCalls* engine = hooks.engine;
        QMetaObject::invokeMethod(
            this, [engine, r, components] { engine->dropColor(r.ray.origin, r.ray.direction, r.ray.tolerance, components); },
            Qt::QueuedConnection);
        drop.acceptProposedAction();
        return true;
    }
    case QEvent::Resize:
        // The event is passed on, as the view still has to do its own resizing.
        if (hooks.gimbal) hooks.gimbal->viewport = viewSize();
        return false;
    case QEvent::Show:
        sendScreenMetrics();
        // The native window handle may not exist before the view is shown, hence the connection
        // here. Show can come many times, and the flag keeps each one from adding another
        // connection.
        if (QWindow* window = view.window()->windowHandle(); window && !watchingScreen) {
            connect(window, &QWindow::screenChanged, this, [this] { sendScreenMetrics(); });
            watchingScreen = true;
        }
        // Takes the keyboard focus, so keys reach this filter without a click into the view first.
        if (view.isVisible()) view.setFocus();
        return false;
    default:
        return false;
    }
}

}  // namespace view3d
