// The element sidebar on the real engine and kernel, through the Qt bridge and the
// controller: a box, a sketch and a plane listed, selected, hidden, deleted,
// renamed and recoloured from their rows.
#include "app/shell/appsidebar.h"
#include "app/shell/appsidebarrow.h"
#include "app/shell/assets.h"
#include "app/shell/colordrop.h"
#include "app/shell/shellsymbols.h"
#include "bridge/engineforwarder.h"
#include "bridge/qtbridge.h"
#include "engine/atomicdatabase.h"
#include "engine/engine.h"
#include "tests/support/recordingenginecalls.h"
#include "tests/support/toolfixture.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

namespace {

using zp::ZephanId;

bool waitFor(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

void keep(QWidget& widget, char const* name) {
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        widget.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name);
}

class AppSideBarTest : public zp::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
        control = std::make_unique<ZephanControl>(forwarder);
        scheme.setOverride(ColorScheme::Light);
        engine().setInputModeAndSubMode(zp::input_mode::Default, zp::input_submode::Default);
        body = addBox({0, 0, 0}, {1, 1, 1});
        sketch = addRectangleAndCircleSketch(2, {0, 0}, {1, 1}, {3, 3}, 0.5).sketch;
        plane = addPlane(zp::Workplane::fromAxes({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        publish();
        sidebar = std::make_unique<AppSideBar>(forwarder, *control, scheme);
        sidebar->resize(260, 300);
        sidebar->show();
        ASSERT_TRUE(waitFor([&] { return sidebar->rows().size() == 3; }));
    }
    void TearDown() override {
        sidebar.reset();
        control.reset();
        ToolFixture::TearDown();
    }

    // The engine's element list as a change would push it; the controller waits 100 ms.
    void publish() {
        engine().database->perform([](std::shared_ptr<zp::Database> const& d) { d->rebuildGPUVertexBuffer(); });
    }
    // The controller publishes the engine's list once the engine has been quiet: a list
    // has come, and it shows each element as the document holds it.
    void settle() {
        QSignalSpy published(control.get(), &ZephanControl::elementsDescriptionsChanged);
        ASSERT_TRUE(waitFor([&] { return !published.isEmpty() && listShowsTheDocument(); }))
            << "the engine's list did not come";
    }
    bool listShowsTheDocument() const {
        const auto visible = engine().database->perform([](std::shared_ptr<zp::Database> const& d) {
            std::map<uint32_t, bool> shown;
            for (auto const& element : d->elements) shown[element->zephanId.elementId] = element->isVisible();
            return shown;
        });
        for (auto const& description : control->elementsDescriptions()) {
            const auto element = visible.find(description->zephanId().elementId);
            if (element != visible.end() && element->second != (description->visibilityMode() == 1)) return false;
        }
        return true;
    }
    AppSideBarRow* rowOf(std::shared_ptr<zp::Element> const& element) const {
        for (AppSideBarRow* r : sidebar->rows())
            if (r->item()->zephanId().elementId == element->zephanId.elementId) return r;
        return nullptr;
    }
    void click(std::shared_ptr<zp::Element> const& element, Qt::KeyboardModifiers modifiers = {}) {
        AppSideBarRow* r = rowOf(element);
        ASSERT_NE(r, nullptr);
        QTest::mouseClick(r, Qt::LeftButton, modifiers, QPoint(40, r->height() / 2));
        QApplication::processEvents();
    }
    void choose(std::shared_ptr<zp::Element> const& element, QString const& entry) {
        AppSideBarRow* r = rowOf(element);
        ASSERT_NE(r, nullptr);
        auto menu = sidebar->contextMenu(r->item());
        for (QAction* action : menu->actions())
            if (action->text() == entry) return action->trigger();
        FAIL() << "no entry " << entry.toStdString();
    }
    std::vector<uint32_t> selectedElements() const {
        std::vector<uint32_t> ids;
        for (auto const& id : control->activeSelectedIds()) ids.push_back(id.elementId);
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    std::size_t elementCount() const {
        return engine().database->perform([](std::shared_ptr<zp::Database> const& d) { return d->elements.size(); });
    }
    static QColor probe(AppSideBarRow& row) { return row.grab().toImage().pixelColor(4, row.height() / 2); }

    EngineForwarder forwarder;
    ColorSchemeWatcher scheme;
    std::unique_ptr<ZephanControl> control;
    std::unique_ptr<AppSideBar> sidebar;
    std::shared_ptr<zp::ParasolidBodyElement> body;
    std::shared_ptr<zp::SketchElement> sketch;
    std::shared_ptr<zp::PlaneElement> plane;
};

}  // namespace

TEST(AppSideBarStatus, FirstSelectedEntryOfTheElementDecidesElseTheActiveSketch) {
    using S = AppSideBar::SelectionStyle;
    const ElementDescription item(QStringLiteral("Body 1"), ZephanId(6, 3, 0), 1);
    struct Case {
        char const* what;
        ZephanControl::MeshZephanIds selected;
        ZephanId activeSketch;
        S expected;
    };
    const Case cases[] = {
        {"nothing", {}, ZephanId(0, 0, 0), S::unselected},
        {"whole element", {{6, 3, 0}}, ZephanId(0, 0, 0), S::elementselected},
        {"a face of it", {{4, 3, 17}}, ZephanId(0, 0, 0), S::elementpartiallyselected},
        {"the first entry wins", {{4, 3, 17}, {6, 3, 0}}, ZephanId(0, 0, 0), S::elementpartiallyselected},
        {"another element", {{6, 4, 0}}, ZephanId(0, 0, 0), S::unselected},
        {"being edited", {}, ZephanId(7, 3, 0), S::elementactive},
        {"edited but selected", {{6, 3, 0}}, ZephanId(7, 3, 0), S::elementselected},
        {"another sketch edited", {}, ZephanId(7, 5, 0), S::unselected},
    };
    for (Case const& c : cases)
        EXPECT_EQ(AppSideBar::selectionStatus(item, c.selected, c.activeSketch), c.expected) << c.what;
}

TEST(AppSideBarSymbols, KindByElementType) {
    const std::pair<uint8_t, ShellSymbol> cases[] = {{6, ShellSymbol::sidebarBody},   {7, ShellSymbol::sidebarSketch},
                                                     {10, ShellSymbol::sidebarPlane}, {11, ShellSymbol::sidebarMesh},
                                                     {4, ShellSymbol::squareDotted},  {13, ShellSymbol::squareDotted}};
    for (auto [type, symbol] : cases) EXPECT_EQ(elementKindSymbol(type), symbol) << int(type);
}

TEST_F(AppSideBarTest, RowsFollowTheEnginesListInOrder) {
    QStringList names;
    for (AppSideBarRow* r : sidebar->rows()) names << r->objectName();
    const QString b = rowOf(body)->item()->identifier(), s = rowOf(sketch)->item()->identifier(),
                  p = rowOf(plane)->item()->identifier();
    EXPECT_EQ(names[0], QString::fromStdString(body->name()).replace(' ', '_') + ":" + b);
    EXPECT_EQ(names[1], QString::fromStdString(sketch->name()).replace(' ', '_') + ":" + s);
    EXPECT_EQ(names[2], QString::fromStdString(plane->name()).replace(' ', '_') + ":" + p);
    EXPECT_TRUE(b.startsWith("6-")) << b.toStdString();
    EXPECT_TRUE(s.startsWith("7-")) << s.toStdString();
    EXPECT_NE(sidebar->findChild<VisibilityEye*>("eye:" + b), nullptr);
    EXPECT_EQ(rowOf(body)->toolTip().toStdString(), body->name());

    // A row of an unchanged element is kept when the list comes again.
    AppSideBarRow* before = rowOf(body);
    publish();
    settle();
    EXPECT_EQ(rowOf(body), before);

    control->setElementsDescriptions({});
    EXPECT_TRUE(sidebar->rows().isEmpty());
}

TEST_F(AppSideBarTest, ClicksSelectThroughTheEngineAndRowsShowIt) {
    AppSideBarRow& bodyRow = *rowOf(body);
    AppSideBarRow& planeRow = *rowOf(plane);
    const QColor unselected = probe(planeRow);

    click(body);
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{body->zephanId.elementId});
    EXPECT_EQ(bodyRow.selectionStatus(), AppSideBar::SelectionStyle::elementselected);
    EXPECT_EQ(probe(bodyRow), Assets::color(AssetColor::mvlSideBarSelectedBackground, ColorScheme::Light));
    EXPECT_EQ(bodyRow.textColor(), Assets::color(AssetColor::mvlSideBarSelectedText, ColorScheme::Light));
    EXPECT_EQ(bodyRow.eye()->isVisible(), true);

    click(plane, Qt::ShiftModifier);
    EXPECT_EQ(selectedElements(), (std::vector<uint32_t>{body->zephanId.elementId, plane->zephanId.elementId}));
    click(plane, Qt::ControlModifier);  // only Shift extends
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{plane->zephanId.elementId});
    EXPECT_EQ(bodyRow.selectionStatus(), AppSideBar::SelectionStyle::unselected);
    sidebar->setHoveredId({0, 0, 0});  // the synthesised clicks moved the pointer over the rows
    EXPECT_EQ(probe(bodyRow), unselected);
    keep(*sidebar, "sidebar-plane-selected.png");

    // A face of the body: the partial look, between clear and the selected blue.
    control->setActiveSelectedIds({{4, body->zephanId.elementId, 7}});
    const QColor partial = probe(bodyRow);
    EXPECT_EQ(bodyRow.selectionStatus(), AppSideBar::SelectionStyle::elementpartiallyselected);
    EXPECT_NE(partial, unselected);
    EXPECT_GT(partial.blue(), partial.red());
    EXPECT_EQ(bodyRow.textColor(), Assets::color(AssetColor::mvlSideBarText, ColorScheme::Light));

    // The sketch opens in the sketch tool.
    click(sketch);
    EXPECT_TRUE(waitFor([&] { return control->mode() == 1; }));
    EXPECT_EQ(control->activeSketchId().elementId, sketch->zephanId.elementId);
}

TEST_F(AppSideBarTest, ClicksOnRowsAndEyesLeaveTheKeyboardFocusWithTheView) {
    // A value typed after choosing a body in the list is for the tool in the view.
    QWidget window;
    auto* view = new QWidget(&window);
    view->setFocusPolicy(Qt::StrongFocus);
    view->setGeometry(270, 0, 200, 300);
    sidebar->setParent(&window);
    auto giveBack = qScopeGuard([&] { sidebar->setParent(nullptr); });
    sidebar->show();
    window.resize(480, 300);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    ASSERT_TRUE(waitFor([&] { return view->hasFocus(); }));

    click(body);
    EXPECT_TRUE(view->hasFocus()) << "the row took the focus";
    QTest::mouseClick(rowOf(plane)->eye(), Qt::LeftButton);
    EXPECT_TRUE(view->hasFocus()) << "the eye took the focus";
}

TEST_F(AppSideBarTest, TheSketchBeingEditedAndTheHoveredRowShowTheHoverBackground) {
    AppSideBarRow& sketchRow = *rowOf(sketch);
    AppSideBarRow& planeRow = *rowOf(plane);
    const QColor clear = probe(planeRow);
    const QColor hover = Assets::color(AssetColor::mvlSideBarOnHoverBackground, ColorScheme::Light);
    control->setActiveSketch(sketch->zephanId);
    EXPECT_EQ(sketchRow.selectionStatus(), AppSideBar::SelectionStyle::elementactive);
    EXPECT_EQ(sketchRow.background(), hover);
    EXPECT_NE(probe(sketchRow), clear);

    sidebar->setHoveredId(plane->zephanId);
    EXPECT_EQ(planeRow.background(), hover);
    EXPECT_EQ(probe(planeRow), probe(sketchRow));
    sidebar->setHoveredId({0, 0, 0});
    EXPECT_EQ(probe(planeRow), clear);
    keep(*sidebar, "sidebar-sketch-active.png");
}

TEST_F(AppSideBarTest, TheEyeHidesWithoutSelectingAndShowsItOnceTheListComes) {
    click(plane);
    AppSideBarRow& bodyRow = *rowOf(body);
    QTest::mouseClick(bodyRow.eye(), Qt::LeftButton);
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{plane->zephanId.elementId});
    settle();
    ASSERT_EQ(sidebar->rows().size(), 3);
    EXPECT_FALSE(rowOf(body)->eye()->showsVisible());
    keep(*sidebar, "sidebar-body-hidden.png");

    QTest::mouseClick(rowOf(body)->eye(), Qt::LeftButton);
    EXPECT_TRUE(body->isVisible());
}

TEST_F(AppSideBarTest, ShowAllAndHideOthersFromTheMenu) {
    QTest::mouseClick(rowOf(plane)->eye(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(plane->isVisible());
    choose(plane, "Hide Others");  // on a hidden element: it ends visible, alone
    EXPECT_TRUE(plane->isVisible());
    EXPECT_FALSE(body->isVisible());
    EXPECT_FALSE(sketch->isVisible());
    settle();
    choose(body, "Show All");
    EXPECT_TRUE(plane->isVisible() && body->isVisible() && sketch->isVisible());
    settle();
    choose(body, "Hide");
    EXPECT_FALSE(body->isVisible());
    settle();
    auto menu = sidebar->contextMenu(rowOf(body)->item());
    EXPECT_EQ(menu->actions().first()->text(), "Show");
    EXPECT_EQ(menu->actions().size(), 8) << "two separators stay two";
}

TEST(AppSideBarDelete, TakesTheSelectedElementsElseTheRowsOwn) {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    AppSideBar sidebar(engine, control, scheme);
    control.setElementsDescriptions({std::make_shared<ElementDescription>("Body 1", ZephanId(6, 1, 0), 1),
                                     std::make_shared<ElementDescription>("Sketch 1", ZephanId(7, 2, 0), 1),
                                     std::make_shared<ElementDescription>("Plane 1", ZephanId(10, 3, 0), 1)});
    auto remove = [&](QString const& identifier) {
        engine.clear();
        auto menu = sidebar.contextMenu(sidebar.row(identifier)->item());
        for (QAction* action : menu->actions())
            if (action->text() == "Delete") action->trigger();
        return engine.calls;
    };
    control.setActiveSelectedIds({{6, 1, 0}, {10, 3, 0}});
    EXPECT_EQ(remove("7-2-0"), std::vector<std::string>{"deleteElements 6:1:0 10:3:0"}) << "the two selected";
    control.setActiveSelectedIds({{4, 1, 9}});  // only a face of the body
    EXPECT_EQ(remove("10-3-0"), std::vector<std::string>{"deleteElements 10:3:0"});
    control.setActiveSelectedIds({});
    sidebar.setHoveredId(ZephanId(6, 1, 0));  // a stale hover does not pick the element to delete
    EXPECT_EQ(remove("7-2-0"), std::vector<std::string>{"deleteElements 7:2:0"});
}

TEST_F(AppSideBarTest, DeleteFromAnotherRowRemovesTheSelectedBodyAndSketchUndoably) {
    click(body);
    click(sketch, Qt::ShiftModifier);
    ASSERT_EQ(selectedElements(), (std::vector<uint32_t>{body->zephanId.elementId, sketch->zephanId.elementId}));
    const int bodyTag = body->bodyTag;

    choose(plane, "Delete");
    ASSERT_TRUE(waitFor([&] { return elementCount() == 1u; })) << elementCount() << " elements left";
    EXPECT_TRUE(waitFor([&] { return sidebar->rows().size() == 1; }));
    EXPECT_NE(rowOf(plane), nullptr);
    EXPECT_EQ(rowOf(body), nullptr);
    EXPECT_EQ(rowOf(sketch), nullptr);
    EXPECT_TRUE(selectedElements().empty());
    auto inKernel = [&] {
        auto bodies = partitionBodies();
        return std::find(bodies.begin(), bodies.end(), bodyTag) != bodies.end();
    };
    EXPECT_FALSE(inKernel()) << "the body is gone from the kernel too";

    engine().enableUndo(true);
    engine().undo();
    ASSERT_TRUE(waitFor([&] { return elementCount() == 3u; }));
    EXPECT_TRUE(waitFor([&] { return sidebar->rows().size() == 3; }));
    EXPECT_NE(rowOf(body), nullptr);
    EXPECT_NE(rowOf(sketch), nullptr);
    EXPECT_TRUE(inKernel());
}

TEST_F(AppSideBarTest, RenameInPlaceReachesTheEngineOnReturnOnly) {
    choose(body, "Rename");
    AppSideBarRow* bodyRow = rowOf(body);
    ASSERT_TRUE(bodyRow->isRenaming());
    QLineEdit* field = bodyRow->renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_FALSE(bodyRow->eye()->isVisible());
    field->selectAll();
    QTest::keyClicks(field, "Bracket arm");
    EXPECT_EQ(bodyRow->item()->name(), "Bracket arm") << "the list shows the typed name";
    EXPECT_EQ(body->name(), "Body 1") << "nothing sent before Return";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(body->name(), "Bracket arm");
    QApplication::processEvents();
    EXPECT_FALSE(bodyRow->isRenaming());
    EXPECT_EQ(bodyRow->objectName(), "Bracket_arm:" + bodyRow->item()->identifier());

    // A rename moved to another row leaves the first element's name alone.
    choose(plane, "Rename");
    rowOf(plane)->renameField()->selectAll();
    QTest::keyClicks(rowOf(plane)->renameField(), "Floor");
    choose(sketch, "Rename");
    EXPECT_FALSE(rowOf(plane)->isRenaming());
    EXPECT_TRUE(rowOf(sketch)->isRenaming());
    EXPECT_NE(plane->name(), "Floor");
    keep(*sidebar, "sidebar-renaming.png");
}

TEST_F(AppSideBarTest, ARenamedRowIsNotLeftHighlighted) {
    AppSideBarRow* bodyRow = rowOf(body);
    ASSERT_NE(bodyRow, nullptr);
    // The row was entered; then the pointer went off to the menu's entry and on, while
    // the menu held it: the row never heard it leave.
    QCursor::setPos(sidebar->mapToGlobal(QPoint(sidebar->width() + 300, sidebar->height() + 300)));
    QApplication::processEvents();
    const QPointF inside = bodyRow->rect().center();
    QEnterEvent enter(inside, inside, bodyRow->mapToGlobal(inside));
    QApplication::sendEvent(bodyRow, &enter);
    ASSERT_TRUE(bodyRow->background()) << "hovered";
    choose(body, "Rename");
    bodyRow->renameField()->selectAll();
    QTest::keyClicks(bodyRow->renameField(), "Arm");
    QTest::keyClick(bodyRow->renameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(rowOf(body)->background()) << "no highlight left on the renamed row";

    // Renamed with the pointer still on it, the row shows its hover.
    choose(body, "Rename");
    QCursor::setPos(rowOf(body)->mapToGlobal(inside.toPoint()));
    QTest::keyClick(rowOf(body)->renameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(rowOf(body)->background());
}

TEST_F(AppSideBarTest, AColourDroppedOnABodyRowRecoloursItUndoably) {
    const zp::float3 before = body->color();
    auto drop = [&](std::shared_ptr<zp::Element> const& element, std::unique_ptr<QMimeData> data) {
        AppSideBarRow* r = rowOf(element);
        QDragEnterEvent enter(QPoint(30, 10), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(r, &enter);
        QDropEvent event(QPointF(30, 10), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(r, &event);
        return enter.isAccepted() && event.isAccepted();
    };
    auto text = std::make_unique<QMimeData>();
    text->setText("orange");
    EXPECT_FALSE(drop(body, std::move(text))) << "data that is no colour is refused";

    EXPECT_TRUE(drop(sketch, colordrag::mimeData(QColor(255, 0, 0))));
    EXPECT_TRUE(drop(body, colordrag::mimeData(QColor(255, 0, 0))));
    ASSERT_TRUE(waitFor([&] { return body->color().x > 0.99f && body->color().y < 0.01f; }));
    EXPECT_EQ(elementCount(), 3u);

    engine().undo();
    ASSERT_TRUE(waitFor([&] { return body->color().x == before.x && body->color().y == before.y; }));
}
