// Pointer, wheel, gesture, key and colour-drop input of the 3D view, as an
// event filter on any widget: clicks, hover and left drags become pick rays for
// the engine; right drags, the wheel, touchpad scrolls and pinches move the
// camera; drags that start on the axis gizmo turn the view.
#pragma once

#include "app/view3d/gimbalcontroller.h"
#include "app/view3d/gizmo.h"
#include "bridge/control/keyequivalent.h"
#include "engine/touchevent.h"

#include <QObject>
#include <QPointF>
#include <QTimer>

#include <functional>
#include <optional>
#include <utility>

class EngineCalls;
class UserSettings;
class QWidget;
class QMouseEvent;

namespace view3d {

class ViewInputHandler : public QObject {
public:
    struct Hooks {
        EngineCalls* engine = nullptr;
        GimbalController* gimbal = nullptr;
        const UserSettings* settings = nullptr;
        std::function<ViewMatrices()> viewMatrices;  // the matrices pick rays are made with
        Gizmo* gizmo = nullptr;                      // optional
        std::function<ViewRect()> safeArea;          // the whole view when absent
        std::function<bool(KeyEquivalent const&)> onKeyPress;
        std::function<bool(KeyEquivalent const&)> wouldHandleKey;
        std::function<void(QPoint globalPosition)> showContextMenu;
    };

    // Installs itself on view, which gets mouse tracking, strong focus and drops.
    ViewInputHandler(QWidget& view, Hooks hooks);

    bool eventFilter(QObject* watched, QEvent* event) override;

    // Drags start once the pointer is this far (points) from the press.
    static constexpr double kDragThreshold = 10;

private:
    enum class LeftState { Idle, Pressed, Dragging, DraggingGizmo, SecondPress };
    enum class Navigation { None, Orbit, Pan };

    struct Ray {
        PickRay ray;
        bool valid = false;
    };

    float2 viewSize() const;
    float2 viewPoint(QPointF position) const;
    ViewRect safeArea() const;
    Ray rayAt(QPointF position) const;
    bool onGizmo(QPointF position) const;
    Navigation navigation(Qt::KeyboardModifiers modifiers) const;
    void navigate(Navigation how, float2 delta);
    void sendPointer(void (EngineCalls::*call)(zp::TouchEvent::Source, zp::float3, zp::float3,
                                               zp::TouchEvent::KeyModifier, float),
                     QPointF position, Qt::KeyboardModifiers modifiers);
    void deliverClick();
    void deliverClickAndHeldMove();
    // Input that comes after a waiting click reaches the engine after it: the click goes
    // first, then the moves held while it waited.
    void deliverWaitingClick();
    bool clickWaiting() const { return clickTimer.isActive(); }
    // Whether a second press here could still make the waiting click a double click.
    bool nearWaitingClick(QPointF position) const;
    void sendScreenMetrics();

    bool mousePress(QMouseEvent& event);
    bool mouseMove(QMouseEvent& event);
    bool mouseRelease(QMouseEvent& event);
    bool mouseDoubleClick(QMouseEvent& event);

    QWidget& view;
    Hooks hooks;
    LeftState left = LeftState::Idle;
    QPointF pressPosition;
    Qt::KeyboardModifiers pressModifiers;
    QPointF previousGizmoPosition;
    bool rightDown = false;
    bool rightDragged = false;
    QPointF rightPrevious;
    QPointF rightPress;
    double pinch = 0;
    bool watchingScreen = false;
    QTimer clickTimer;
    QPointF clickPosition;
    Qt::KeyboardModifiers clickModifiers;
    // The last hover near a waiting click, held until the click is delivered.
    std::optional<std::pair<QPointF, Qt::KeyboardModifiers>> heldMove;
};

// The engine's modifier mask: Shift 1, Meta 2, Alt 4, Ctrl 8.
zp::TouchEvent::KeyModifier modifierMask(Qt::KeyboardModifiers modifiers);

}  // namespace view3d
