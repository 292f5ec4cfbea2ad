/*
 * Checks where the keypad's container puts its form, when it closes and how its input box follows
 * the panel. A 3D position goes through the projection and viewport matrices to an anchor point,
 * and compactPosition then keeps the form's centre a margin away from the view's edges. A click
 * beside the form clears the controller's keypad id and gives the focus back without sending a
 * value. When the controller gets a new panel, the box keeps its field widget if the panel still
 * has the id and drops it if not, even while that field is in the middle of sending.
 */
#include "app/commands/inputkeypadcontainer.h"
#include "app/view3d/viewmatrices.h"
#include "tests/app/commands/valueentryfixture.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSignalSpy>

#include <functional>

using namespace valueentry::test;

namespace {

// Gives one colour for any name, as these tests do not look at colours.
KeypadColors grey() {
    return [](std::string_view) { return QColor(Qt::gray); };
}

class KeypadContainerTest : public ValueEntryFixture {
protected:
    // Opens the container over the whole window, so positions in it are window positions. With
    // full it holds the keypad, otherwise the compact form with its input field.
    std::unique_ptr<InputKeypadContainer> open(int64_t id, bool full = false) {
        control->setShowKeyPadInputId(id);
        auto container = std::make_unique<InputKeypadContainer>(engine, *control, id, grey(), full,
                                                                KeypadSizes{}, &window);
        container->setGeometry(window.rect());
        container->show();
        container->takeFocus();
        return container;
    }
};

}  // namespace

TEST(KeypadPlacement, TheCompactFormKeepsItsMarginOrIsCentred) {
    const QSizeF box(150, 45);
    struct Case {
        const char* name;
        QPointF anchor;
        QSizeF container;
        QPointF centre;
    };
    // With a margin of 100 and half a box of 75 by 22.5, the centre may come no nearer to an edge
    // than 175 across and 122.5 down. In an 800 x 600 view that allows 175 to 625 and 122.5 to
    // 477.5. A width of 300 is less than twice 175, so there is no allowed range and the centre
    // goes to 150; a height of 200 is less than 245 and gives 100.
    const Case cases[] = {
        {"inside", {400, 300}, {800, 600}, {400, 300}},
        {"near the top left", {20, 10}, {800, 600}, {175, 122.5}},
        {"beyond the bottom right", {900, 700}, {800, 600}, {625, 477.5}},
        {"too narrow: centred across", {20, 300}, {300, 600}, {150, 300}},
        {"too low: centred upwards", {400, 20}, {800, 200}, {400, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InputKeypadContainer::compactPosition(c.anchor, c.container, box, 100), c.centre);
    }
    // The insets move the centre up and left.
    EXPECT_EQ(InputKeypadContainer::compactPosition({400, 300}, {800, 600}, box, 100, {10, 30}), QPointF(390, 270));
}

TEST(KeypadPlacement, TheAnchorIsTheProjectedPositionFromTheTopLeft) {
    ViewMatrices m;
    // x and y scaled by a half, then the viewport of an 800 x 600 view.
    m.projectionViewModelMatrix[0].x = 0.5f;
    m.projectionViewModelMatrix[1].y = 0.5f;
    // The matrices are indexed by column, so index 3 holds the translation. On screen x is 400 x +
    // 400 and y is -300 y + 300, the minus turning y to run downwards.
    m.viewportMatrix[0] = {400, 0, 0, 0};
    m.viewportMatrix[1] = {0, -300, 0, 0};
    m.viewportMatrix[2] = {0, 0, 0.5f, 0};
    m.viewportMatrix[3] = {400, 300, 0.5f, 1};
    EXPECT_EQ(InputKeypadContainer::anchorPoint({0, 0, 0}, m), QPointF(400, 300));
    // The point (1, 1) is halved to (0.5, 0.5), which gives 400 * 0.5 + 400 = 600 and 300 - 300 *
    // 0.5 = 150.
    EXPECT_EQ(InputKeypadContainer::anchorPoint({1, 1, 0}, m), QPointF(600, 150));
    // The perspective divide.
    m.projectionViewModelMatrix[3].w = 2;
    // (2, 2) is halved to (1, 1) and divided by w = 2 to (0.5, 0.5), hence the same point as
    // above. Without the divide it would be (800, 0).
    EXPECT_EQ(InputKeypadContainer::anchorPoint({2, 2, 0}, m), QPointF(600, 150));
}

// Without a position the 150 x 45 form is centred in the 800 x 600 view: (800 - 150) / 2 = 325
// across, and (600 - 45) / 2 = 277.5, rounded to 278, down.
TEST_F(KeypadContainerTest, TheCompactFormSitsBesideItsValueOrInTheMiddle) {
    auto container = open(kLength);
    ASSERT_NE(container->inputField(), nullptr);
    EXPECT_TRUE(container->inputField()->hasFocus());
    // No position known yet: the middle of the view.
    EXPECT_EQ(container->compactForm()->geometry(), QRect(325, 278, 150, 45));
    // The field keeps at least 10 pixels from each edge of the form, which leaves a rim that can
    // be clicked without hitting the field.
    EXPECT_TRUE(container->compactForm()->rect().adjusted(10, 10, -10, -10).contains(container->inputField()->geometry()));

    // The identity camera puts the origin at the viewport matrix's translation.
    control->setPositionToUniqueInput(kLength, {0, 0, 0});
    container = open(kLength);
    const auto s = control->viewParameters().viewMatrices().viewportMatrix[3];
    const QPointF expected = InputKeypadContainer::compactPosition({s.x, s.y}, window.size(), {150, 45}, 100);
    EXPECT_EQ(container->compactPosition(), expected);
}

TEST_F(KeypadContainerTest, AClickBesideTheKeypadClosesItWithoutSending) {
    for (bool full : {false, true}) {
        SCOPED_TRACE(full ? "full" : "compact");
        auto container = open(kLength, full);
        QSignalSpy back(container.get(), &InputKeypadContainer::focusToView);
        EXPECT_EQ(bool(container->keypad()), full);
        // A click on the form itself keeps it open.
        QWidget* form = full ? static_cast<QWidget*>(container->keypad()) : container->compactForm();
        // In the compact form (3, 3) lies on that rim, so the form itself must take the click and
        // not let it through to the container.
        QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(3, 3));
        EXPECT_EQ(control->showKeyPadInputId(), kLength);
        QTest::mouseClick(container.get(), Qt::LeftButton, {}, QPoint(5, 5));
        EXPECT_FALSE(control->showKeyPadInputId());
        // The focus goes back once: the click on the form must not have sent the signal as well.
        EXPECT_EQ(back.count(), 1);
        EXPECT_TRUE(engine.calls.empty());
    }
}

TEST_F(KeypadContainerTest, TheBoxFollowsANewPanel) {
    auto container = open(kScale);
    ZPInputField* field = container->inputField();
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, "3");
    // The same field in a new panel keeps the typed text.
    control->showInputPanel(R"({"fields":[{"formatterType":3,"label":"Scale","uniqueInputID":9}],"uniqueID":5})");
    EXPECT_EQ(container->inputField(), field);
    EXPECT_EQ(field->text(), "3");
    // The widget is the same, but it must now point to the new panel's field object; the old
    // panel's object is no longer the current one.
    EXPECT_EQ(field->inputTextField(), control->inputPanelDefinition()->field(kScale));
    // A panel without it leaves the box empty.
    control->showInputPanel(R"({"fields":[],"uniqueID":6})");
    EXPECT_EQ(container->inputField(), nullptr);
}

namespace {

// A tool that answers a value with a new panel at once, before the field's handler returns.
class AnsweringEngine : public zp::test::RecordingEngineCalls {
public:
    // Records the call first and then answers, so the new panel arrives while the field that sent
    // the value is still inside its key handler.
    void setValueToUniqueInput(int64_t inputId, double modelValue) override {
        RecordingEngineCalls::setValueToUniqueInput(inputId, modelValue);
        if (answer) answer();
    }
    std::function<void()> answer;
};

}  // namespace

TEST(KeypadFieldInsideItsOwnValue, APanelWithoutTheFieldLetsTheHandlerFinishBeforeTheFieldGoes) {
    AnsweringEngine engine;
    ZephanControl control(engine);
    control.showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance","uniqueInputID":7}],"uniqueID":4})");
    QWidget window;
    window.resize(800, 600);
    window.show();
    control.setShowKeyPadInputId(kLength);
    // The box is declared after its parent window, so it is destroyed first and leaves the
    // window's children; the window does not delete it a second time.
    InputKeypadField box(engine, control, kLength, grey(), &window);
    // A QPointer becomes null when the field is destroyed, so the checks below can tell a hidden
    // field from a deleted one.
    QPointer<ZPInputField> field = box.inputField();
    ASSERT_TRUE(field);
    // The answer names a panel without field 7, which makes the box drop the very field whose
    // Return is being handled. Deleting it on the spot would leave the handler running in a
    // destroyed object.
    engine.answer = [&] { control.showInputPanel(R"({"fields":[],"uniqueID":5})"); };
    QSignalSpy back(field.data(), &ZPInputField::focusToView);

    field->setText("5");
    QTest::keyClick(field.data(), Qt::Key_Return);
    EXPECT_EQ(box.inputField(), nullptr) << "the box is empty at once";
    ASSERT_TRUE(field) << "the field outlives its own handler";
    EXPECT_FALSE(field->isVisible());
    EXPECT_EQ(back.count(), 1) << "the handler ran to its end";
    EXPECT_FALSE(control.showKeyPadInputId());
    // No event loop runs here, so the deletion that was put off has to be delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(field) << "and goes on a later turn";
}
