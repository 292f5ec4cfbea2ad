/*
 * Sends hand-made Qt events to a plain 800 by 600 widget watched by ViewInputHandler and checks
 * where each one ends up. Left clicks, hovers and left drags become engine calls with a pick ray;
 * right drags, the wheel and the gizmo become camera moves through the gimbal; keys and menus go
 * to hooks that record them. Camera moves are recorded but not applied to the view parameters, so
 * the matrices stay the same and an expected ray can be computed after the event. Clicks are held
 * back for the double-click interval, which is why many tests wait before they compare.
 */
#include "app/view3d/viewinputhandler.h"
#include "tests/app/view3d/viewfixture.h"

#include <QMimeData>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include <functional>

using namespace view3d;
using namespace view3d::test;

namespace {

// The kind of camera move as lastMove reads it from the gimbal's latest update; None means that no
// update came.
enum class Move { None, Orbit, Pan, Zoom };

class ViewInput : public ViewFixture {
protected:
    void SetUp() override {
        widget.resize(800, 600);
        gimbal.setGetCurrentViewMatrix([this] { return parameters.viewMatrices(); });
        // Keeps the matrix and the rotation flag of each update, which is all lastMove needs to
        // tell the kinds apart.
        gimbal.setOnCameraControllerUpdate([this](float4x4 const& m, bool rotation) { moves.push_back({m, rotation}); });
        ViewInputHandler::Hooks hooks;
        hooks.engine = &engine;
        hooks.gimbal = &gimbal;
        hooks.settings = &settings;
        hooks.viewMatrices = [this] { return parameters.viewMatrices(); };
        hooks.onKeyPress = [this](KeyEquivalent const& key) {
            keys.push_back(key);
            // Written into the engine's own list on request, so that one list shows the order of
            // keys and pointer calls.
            if (recordKeys) engine.calls.push_back("key " + QString(key.character).toStdString());
            return takeKeys;
        };
        // Answers whether a key would be taken without taking it; the shortcut test turns it on
        // through keypadOpen.
        hooks.wouldHandleKey = [this](KeyEquivalent const&) { return keypadOpen; };
        hooks.showContextMenu = [this](QPoint) { ++menus; };
        handler = new ViewInputHandler(widget, hooks);
        widget.show();
        // Delivers what showing the widget has queued, so that the clear below leaves each test an
        // empty record.
        QCoreApplication::sendPostedEvents();
        engine.calls.clear();
    }

    // What the recording engine writes for a pointer call at a view point (lower-left origin).
    std::string expected(char const* call, float x, float y, zp::TouchEvent::KeyModifier mask = 0) {
        // Qt counts y from the top and the ray from the bottom, so for a Qt point at y 100 callers
        // pass 600 - 100 = 500.
        PickRay const ray = parameters.viewMatrices().pickRay({x, y}, {800, 600});
        // A second recorder writes the expected text, so a change in its number format cannot make
        // the two sides differ.
        zp::test::RecordingEngineCalls reference;
        auto const s = zp::TouchEvent::Source::Pointer;
        std::string c = call;
        if (c == "pointerClick") reference.pointerClick(s, ray.origin, ray.direction, mask, ray.tolerance);
        if (c == "pointerMoved") reference.pointerMoved(s, ray.origin, ray.direction, mask, ray.tolerance);
        if (c == "pointerDoubleClick") reference.pointerDoubleClick(s, ray.origin, ray.direction, mask, ray.tolerance);
        if (c == "pointerDragStart") reference.pointerDragStart(s, ray.origin, ray.direction, mask, ray.tolerance);
        if (c == "pointerDragMoved") reference.pointerDragMoved(s, ray.origin, ray.direction, mask, ray.tolerance);
        if (c == "pointerDragEnd") reference.pointerDragEnd(s, ray.origin, ray.direction, mask, ray.tolerance);
        // One of the six names above must have matched, or there is no first call to return.
        return reference.calls.front();
    }

    // Takes in clicks, hovers, double clicks and drags alike, so comparing the whole list also
    // shows that no other pointer call was sent.
    std::vector<std::string> pointerCalls() const { return engine.callsStartingWith("pointer"); }
    // Pointer calls and the keys handed on, in the order they came.
    std::vector<std::string> inputCalls() const {
        std::vector<std::string> calls;
        // rfind with position 0 looks at the start only, which makes it a prefix test.
        for (auto const& call : engine.calls)
            if (call.rfind("pointer", 0) == 0 || call.rfind("key ", 0) == 0) calls.push_back(call);
        return calls;
    }

    // The rotation flag decides first. Otherwise a scale other than 1 in the matrix means zoom, as
    // 1.1 for a wheel notch, and what remains is a pan. A test that expects None has to clear the
    // moves first.
    Move lastMove() const {
        if (moves.empty()) return Move::None;
        auto const& [m, rotation] = moves.back();
        if (rotation) return Move::Orbit;
        if (std::abs(m[0].x - 1) > 1e-6f) return Move::Zoom;
        return Move::Pan;
    }

    void rightDrag(Qt::KeyboardModifiers modifiers) {
        QTest::mousePress(&widget, Qt::RightButton, modifiers, {400, 300});
        // Made by hand since QTest::mouseMove cannot carry the held button and the modifiers that
        // choose the kind of navigation.
        QMouseEvent move(QEvent::MouseMove, QPointF(430, 280), widget.mapToGlobal(QPointF(430, 280)), Qt::NoButton,
                         Qt::RightButton, modifiers);
        QCoreApplication::sendEvent(&widget, &move);
        QTest::mouseRelease(&widget, Qt::RightButton, modifiers, {430, 280});
    }

    // For tests in which no click may come: there is nothing to wait for, so the whole interval
    // has to pass, with 60 ms to spare.
    void waitForClick() { QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 60); }
    // A click goes once the double-click interval is over; a loaded machine runs the timer late.
    bool waitForTheClick() {
        return QTest::qWaitFor([&] { return !engine.callsStartingWith("pointerClick").empty(); }, 20000);
    }

    QWidget widget;
    // Uses the engine and settings of the base class, which are complete before this initializer
    // runs.
    ViewParameters parameters = makeParameters();
    GimbalController gimbal{engine, settings};
    ViewInputHandler* handler = nullptr;
    std::vector<std::pair<float4x4, bool>> moves;
    std::vector<KeyEquivalent> keys;
    // The key hook reports each key as handled unless a test changes this.
    bool takeKeys = true;
    bool keypadOpen = false;
    bool recordKeys = false;
    int menus = 0;
};

TEST_F(ViewInput, ClickWaitsForTheDoubleClickIntervalAndCarriesTheFlippedRay) {
    QTest::mouseClick(&widget, Qt::LeftButton, Qt::ShiftModifier, {100, 100});
    EXPECT_TRUE(pointerCalls().empty()) << "not before the interval";
    ASSERT_TRUE(waitForTheClick());
    // The list holds this one click and nothing else. Shift travels as mask 1.
    EXPECT_EQ(pointerCalls(), (std::vector<std::string>{expected("pointerClick", 100, 500, 1)}));
}

TEST_F(ViewInput, DoubleClickSendsOnlyTheDoubleClick) {
    // This click starts the wait that the double click must end without sending it.
    QTest::mouseClick(&widget, Qt::LeftButton, {}, {100, 100});
    QTest::mouseDClick(&widget, Qt::LeftButton, {}, {100, 100});
    // A single click left pending would be sent during this wait and show up as an extra entry.
    waitForClick();
    EXPECT_EQ(pointerCalls(), (std::vector<std::string>{expected("pointerDoubleClick", 100, 500)}));
}

// What follows a click reaches the engine after it, whether it comes during the
// double-click interval or later: a hover, a key, another click elsewhere.
TEST_F(ViewInput, InputAfterAClickReachesTheEngineAfterTheClick) {
    recordKeys = true;
    // Taken from the platform, since the second case needs a point exactly at the limit, where a
    // second press could still make a double click.
    const int near = QGuiApplication::styleHints()->mouseDoubleClickDistance();
    struct Case {
        const char* name;
        std::function<void()> after;
        std::vector<std::string> expected;
    };
    // With no button held, the move is a hover.
    auto hover = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, widget.mapToGlobal(p), Qt::NoButton, Qt::NoButton, {});
        QCoreApplication::sendEvent(&widget, &e);
    };
    const std::vector<Case> cases = {
        {"a hover far away", [&] { hover({300, 300}); },
         {expected("pointerClick", 100, 500), expected("pointerMoved", 300, 300)}},
        {"a hover within the double-click distance", [&] { hover({100.0 + near, 100}); },
         {expected("pointerClick", 100, 500), expected("pointerMoved", 100.0f + float(near), 500)}},
        {"a key", [&] { QTest::keyClick(&widget, Qt::Key_2); }, {expected("pointerClick", 100, 500), "key 2"}},
        {"a second click elsewhere", [&] { QTest::mouseClick(&widget, Qt::LeftButton, {}, {300, 300}); },
         {expected("pointerClick", 100, 500), expected("pointerClick", 300, 300)}},
    };
    for (auto const& c : cases) {
        // Each case compares the whole list, so nothing from the case before may remain.
        engine.calls.clear();
        QTest::mouseClick(&widget, Qt::LeftButton, {}, {100, 100});
        c.after();
        waitForClick();
        // The interval alone may be too short on a slow machine, so this waits further for the
        // expected number of calls. The result is dropped because the comparison below reports
        // missing calls as well as surplus ones.
        static_cast<void>(QTest::qWaitFor([&] { return inputCalls().size() >= c.expected.size(); }, 20000));
        EXPECT_EQ(inputCalls(), c.expected) << c.name;
    }
}

TEST_F(ViewInput, DragsStartTenPointsFromThePressWithThePressRay) {
    auto move = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, widget.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::AltModifier);
        QCoreApplication::sendEvent(&widget, &e);
    };
    QTest::mousePress(&widget, Qt::LeftButton, Qt::AltModifier, {100, 100});
    // One point short of the limit of ten, so the press and release still count as a click.
    move({109, 100});
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::AltModifier, {109, 100});
    // Its click comes before the calls are cleared for the drag.
    EXPECT_TRUE(waitForTheClick()) << "9 points is a click";
    EXPECT_EQ(engine.callsStartingWith("pointerDrag").size(), 0u) << "9 points is no drag";

    engine.calls.clear();
    QTest::mousePress(&widget, Qt::LeftButton, Qt::AltModifier, {100, 100});
    // Crosses the limit and starts the drag. The start carries the press point, x 100 and not 112,
    // and this move sends no drag move of its own; the next one does.
    move({112, 100});
    move({140, 100});
    QTest::mouseRelease(&widget, Qt::LeftButton, Qt::AltModifier, {140, 100});
    // A click sent after the drag would arrive in this time and break the comparison. Alt travels
    // as mask 4.
    waitForClick();
    EXPECT_EQ(pointerCalls(), (std::vector<std::string>{expected("pointerDragStart", 100, 500, 4),
                                                        expected("pointerDragMoved", 140, 500, 4),
                                                        expected("pointerDragEnd", 140, 500, 4)}));
}

TEST_F(ViewInput, DragStartingOnTheGizmoOrbitsAndSendsNoEngineDrag) {
    Gizmo gizmo(parameters, [](float3, float3) { return std::optional<std::string>(); }, settings);
    // These hooks leave out keys and menus, which this drag does not touch.
    ViewInputHandler::Hooks hooks;
    hooks.engine = &engine;
    hooks.gimbal = &gimbal;
    hooks.settings = &settings;
    hooks.viewMatrices = [this] { return parameters.viewMatrices(); };
    hooks.gizmo = &gizmo;
    // Without this both handlers would see each event, and the first, which knows no gizmo, would
    // send the drag to the engine.
    widget.removeEventFilter(handler);
    handler = new ViewInputHandler(widget, hooks);
    auto move = [&](QPointF p) {
        QMouseEvent e(QEvent::MouseMove, p, widget.mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
        QCoreApplication::sendEvent(&widget, &e);
    };
    // The square spans x 715..785 and, counted from the top, y 60..130.
    QTest::mousePress(&widget, Qt::LeftButton, {}, {740, 90});
    move({760, 95});
    move({600, 400});  // leaves the square: still the gizmo's drag
    QTest::mouseRelease(&widget, Qt::LeftButton, {}, {600, 400});
    waitForClick();
    // One update for each of the two moves; the press and the release add none.
    EXPECT_EQ(moves.size(), 2u);
    EXPECT_EQ(lastMove(), Move::Orbit);
    EXPECT_TRUE(pointerCalls().empty());
}

TEST_F(ViewInput, RightDragsNavigateByModifierAndSetting) {
    struct Case {
        int panZoomOrb;
        Qt::KeyboardModifiers modifiers;
        // With the setting at 0 a plain drag pans and Shift orbits; at 1 the two change places.
        // Control zooms, and Alt turns navigation off.
        Move move;
    } const cases[] = {
        {0, Qt::NoModifier, Move::Pan},     {0, Qt::ShiftModifier, Move::Orbit}, {0, Qt::ControlModifier, Move::Zoom},
        {0, Qt::AltModifier, Move::None},   {1, Qt::NoModifier, Move::Orbit},    {1, Qt::ShiftModifier, Move::Pan},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(testing::Message() << c.panZoomOrb << " " << int(c.modifiers));
        // Changed while the handler is in place, so the new value must count from the next drag
        // on.
        settings.setValue("panZoomOrb", c.panZoomOrb);
        // Otherwise the Alt case, which expects no move, would find the zoom of the case before
        // it.
        moves.clear();
        rightDrag(c.modifiers);
        EXPECT_EQ(lastMove(), c.move);
        // The count is not reset between cases, so one menu in any drag fails the rest, and the
        // click after the loop must bring it to exactly 1.
        EXPECT_EQ(menus, 0) << "a drag opens no menu";
    }
    QTest::mouseClick(&widget, Qt::RightButton, {}, {10, 10});
    EXPECT_EQ(menus, 1) << "a right click opens the context menu";
}

TEST_F(ViewInput, WheelNotchesZoomTouchpadScrollsNavigateMomentumIsIgnored) {
    auto wheel = [&](QPoint pixel, QPoint angle, Qt::ScrollPhase phase, Qt::KeyboardModifiers modifiers) {
        QWheelEvent e(QPointF(400, 300), widget.mapToGlobal(QPointF(400, 300)), pixel, angle, Qt::NoButton, modifiers,
                      phase, false);
        QCoreApplication::sendEvent(&widget, &e);
    };
    // Without pixel distance or scroll phase this is a plain mouse wheel; Qt reports 120 for one
    // notch.
    wheel({}, {0, 120}, Qt::NoScrollPhase, {});
    // An assertion, because the next line reads the last move and there must be one.
    ASSERT_EQ(lastMove(), Move::Zoom);
    EXPECT_NEAR(moves.back().first[0].x, 1.1f, 1e-5f) << "one notch is one step";
    moves.clear();
    wheel({10, 4}, {10, 4}, Qt::ScrollUpdate, {});
    EXPECT_EQ(lastMove(), Move::Pan);
    // The moves are not cleared from here on. Each step expects another kind than the one before,
    // so an ignored event would leave the old kind and fail.
    wheel({10, 4}, {10, 4}, Qt::ScrollUpdate, Qt::ShiftModifier);
    EXPECT_EQ(lastMove(), Move::Orbit);
    wheel({0, 10}, {0, 10}, Qt::ScrollUpdate, Qt::ControlModifier);
    EXPECT_EQ(lastMove(), Move::Zoom);
    // Momentum is checked by the count, since the last move would still read as a zoom if nothing
    // came.
    auto const count = moves.size();
    wheel({10, 4}, {10, 4}, Qt::ScrollMomentum, {});
    EXPECT_EQ(moves.size(), count);
}

TEST_F(ViewInput, KeysGoToTheHandlerAndClaimShortcutsOnlyWhenItWillTakeThem) {
    // Qt widgets normally use Tab to move the focus, so the handler has to take it before the
    // widget does.
    QTest::keyClick(&widget, Qt::Key_Tab);
    QTest::keyClick(&widget, Qt::Key_Escape);
    ASSERT_EQ(keys.size(), 2u);
    EXPECT_EQ(keys[0].special, KeyEquivalent::Special::tab) << "tab reaches the view, not focus moves";
    EXPECT_EQ(keys[1].special, KeyEquivalent::Special::escape);

    // Qt sends this event before it looks for a shortcut. Accepting it keeps the shortcut from
    // firing, and the key then arrives as an ordinary key press.
    QKeyEvent overrideE(QEvent::ShortcutOverride, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QCoreApplication::sendEvent(&widget, &overrideE);
    EXPECT_FALSE(overrideE.isAccepted()) << "an unhandled E leaves the window action to fire";
    // Stays on for the rest of the test, so the refusals in the loop below come from the modifiers
    // and not from a closed keypad.
    keypadOpen = true;
    QKeyEvent overrideWithKeypad(QEvent::ShortcutOverride, Qt::Key_E, Qt::NoModifier, QStringLiteral("e"));
    QCoreApplication::sendEvent(&widget, &overrideWithKeypad);
    EXPECT_TRUE(overrideWithKeypad.isAccepted());
    // Keys held with Ctrl, Alt or Meta are the menus' first, as Ctrl+1 for the default view.
    for (auto modifiers : {Qt::ControlModifier, Qt::AltModifier, Qt::MetaModifier}) {
        QKeyEvent overrideCommand(QEvent::ShortcutOverride, Qt::Key_1, modifiers, QStringLiteral("1"));
        QCoreApplication::sendEvent(&widget, &overrideCommand);
        EXPECT_FALSE(overrideCommand.isAccepted()) << modifiers;
    }
    // Shift is no command modifier: it only makes the letter a capital, so the open keypad still
    // claims the key.
    QKeyEvent overrideShifted(QEvent::ShortcutOverride, Qt::Key_E, Qt::ShiftModifier, QStringLiteral("E"));
    QCoreApplication::sendEvent(&widget, &overrideShifted);
    EXPECT_TRUE(overrideShifted.isAccepted());
}

TEST_F(ViewInput, ColourDropsUseTheViewPointAndRefuseOtherData) {
    QMimeData colour;
    colour.setColorData(QColor(255, 0, 0));
    QDragEnterEvent colourEnter(QPoint(100, 100), Qt::CopyAction, &colour, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &colourEnter);
    EXPECT_TRUE(colourEnter.isAccepted());
    // The hover, like the drop below, is posted and not sent within the event, so the queue has to
    // be emptied before the engine is looked at.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(engine.callsStartingWith("dragColorMoved").size(), 1u) << "a colour over the view hovers";
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &colour, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &drop);
    EXPECT_TRUE(engine.callsStartingWith("dropColor").empty()) << "delivered on a later turn";
    QCoreApplication::sendPostedEvents();
    ASSERT_EQ(engine.callsStartingWith("dropColor").size(), 1u);
    PickRay const ray = parameters.viewMatrices().pickRay({100, 500}, {800, 600});
    zp::test::RecordingEngineCalls reference;
    // Channels run from 0 to 1 here, so red 255 becomes 1. The ray uses y 500 for the drop at y
    // 100.
    reference.dropColor(ray.origin, ray.direction, ray.tolerance, {1, 0, 0});
    EXPECT_EQ(engine.callsStartingWith("dropColor").front(), reference.calls.front());

    QMimeData text;
    text.setText(QStringLiteral("not a colour"));
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &enter);
    EXPECT_FALSE(enter.isAccepted());
    QDropEvent textDrop(QPointF(100, 100), Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&widget, &textDrop);
    QCoreApplication::sendPostedEvents();
    // Still the one call from the colour drop, so the text added none even after the queue was
    // emptied.
    EXPECT_EQ(engine.callsStartingWith("dropColor").size(), 1u);
}

TEST_F(ViewInput, EventsBeforeTheFirstLayoutAreDropped) {
    QWidget unsized;
    // In a view of zero width and height no point has a place, so no ray can be computed for it.
    unsized.resize(0, 0);
    ViewInputHandler::Hooks hooks;
    // The engine and the matrices are set, so a move that was not dropped would be recorded and
    // found below.
    hooks.engine = &engine;
    hooks.viewMatrices = [this] { return parameters.viewMatrices(); };
    new ViewInputHandler(unsized, hooks);
    QMouseEvent move(QEvent::MouseMove, QPointF(1, 1), QPointF(1, 1), Qt::NoButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(&unsized, &move);
    EXPECT_TRUE(pointerCalls().empty());
}

}  // namespace
