// The element sidebar on the real engine and kernel, through the Qt bridge and the
// controller: a box, a sketch and a plane listed, selected, hidden, deleted,
// renamed and recoloured from their rows; and a long list that costs what is in view.
#include "app/shell/appsidebar.h"
#include "app/shell/appsidebarrow.h"
#include "app/shell/assets.h"
#include "app/shell/colordrop.h"
#include "app/shell/shellsymbols.h"
#include "app/shell/sidebarmodel.h"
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

// Sends mouse, key and drag events to the sidebar and checks both ends: what the engine's document
// holds and what the rows show. A click goes through the forwarder to the engine, and the outcome
// returns through the bridge and the controller as a new selection or element list for the rows.
// The list comes with a delay, so this function runs the event loop until a condition holds or the
// time is up, and tests let the list settle before relying on changed rows. Status, symbols, the
// choice of what to delete and the long list are checked without the real engine.
bool waitFor(std::function<bool()> const& done, int milliseconds = 20000) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

// Saves a picture when the environment variable names a folder and does nothing otherwise, so
// ordinary runs leave no files behind.
void keep(QWidget& widget, char const* name) {
    if (!qEnvironmentVariableIsEmpty("MORVEL_TEST_SHOTS"))
        widget.grab().save(qEnvironmentVariable("MORVEL_TEST_SHOTS") + "/" + name);
}

class AppSideBarTest : public zp::test::ToolFixture {
protected:
    // The base class comes first because it provides the engine. The bridge is set before anything
    // is published, since the list reaches the controller through it, and the sidebar is built
    // last, on the controller.
    void SetUp() override {
        ToolFixture::SetUp();
        engine().bridge = std::make_shared<zp::QtBridge>();
        control = std::make_unique<ZephanControl>(forwarder);
        // A fixed light scheme keeps the expected colours the same whatever the desktop is set to.
        scheme.setOverride(ColorScheme::Light);
        engine().setInputModeAndSubMode(zp::input_mode::Default, zp::input_submode::Default);
        // The order of creation is the order of the rows, body 0, sketch 1, plane 2, and the tests
        // count on it.
        body = addBox({0, 0, 0}, {1, 1, 1});
        sketch = addRectangleAndCircleSketch(2, {0, 0}, {1, 1}, {3, 3}, 0.5).sketch;
        plane = addPlane(zp::Workplane::fromAxes({0, 0, 5}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}));
        publish();
        sidebar = std::make_unique<AppSideBar>(forwarder, *control, scheme);
        sidebar->resize(260, 300);
        sidebar->show();
        // A fatal failure in SetUp() keeps the test's body from running, so tests can take the
        // three rows for granted.
        ASSERT_TRUE(waitFor([&] { return sidebar->items().size() == 3; }));
    }
    void TearDown() override {
        // Taken down in the reverse order: the sidebar uses the controller, and the controller
        // uses the engine that the base class is about to end.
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
        // Call this after a change, while its list is still on the way. The spy starts here, and
        // the controller's delay leaves time for that. Both conditions are needed: a signal alone
        // could belong to an earlier change, and a matching list alone could be the old one when
        // nothing differs. With no list coming, it fails after 20 seconds.
        QSignalSpy published(control.get(), &ZephanControl::elementsDescriptionsChanged);
        ASSERT_TRUE(waitFor([&] { return !published.isEmpty() && listShowsTheDocument(); }))
            << "the engine's list did not come";
    }
    bool listShowsTheDocument() const {
        // The visibility of the elements is copied by id inside perform(), so the comparison below
        // works on the copy and not on the live database.
        const auto visible = engine().database->perform([](std::shared_ptr<zp::Database> const& d) {
            std::map<uint32_t, bool> shown;
            for (auto const& element : d->elements) shown[element->zephanId.elementId] = element->isVisible();
            return shown;
        });
        for (auto const& description : control->elementsDescriptions()) {
            const auto element = visible.find(description->zephanId().elementId);
            // Visibility is all that is compared, with mode 1 meaning visible. A row whose element
            // is no longer in the document is passed over, so this does not notice deletions.
            if (element != visible.end() && element->second != (description->visibilityMode() == 1)) return false;
        }
        return true;
    }
    // Matches by element id alone and gives null when no row is listed. The helpers that
    // dereference the result need a row that exists.
    AppSideBar::Item rowOf(std::shared_ptr<zp::Element> const& element) const {
        for (AppSideBar::Item const& r : sidebar->items())
            if (r->zephanId().elementId == element->zephanId.elementId) return r;
        return nullptr;
    }
    // Where the element's row lies in the list's viewport.
    QRect rectOf(std::shared_ptr<zp::Element> const& element) const { return sidebar->rowRect(element->zephanId); }
    void click(std::shared_ptr<zp::Element> const& element, Qt::KeyboardModifiers modifiers = {}) {
        const QRect r = rectOf(element);
        // An empty rectangle means there is no row to click. The assertion leaves just this
        // helper; the calling test goes on with a recorded failure.
        ASSERT_FALSE(r.isEmpty());
        // 40 pixels from the left edge, at half height, is on the row but not on its eye, which
        // clickEye() aims at separately.
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, modifiers, QPoint(r.left() + 40, r.center().y()));
        QApplication::processEvents();
    }
    void clickEye(std::shared_ptr<zp::Element> const& element) {
        const QRect r = rectOf(element);
        ASSERT_FALSE(r.isEmpty());
        QTest::mouseClick(sidebar->viewport(), Qt::LeftButton, {}, AppSideBarRow::eyeRect(r).center());
        QApplication::processEvents();
    }
    AppSideBar::SelectionStyle statusOf(std::shared_ptr<zp::Element> const& element) const {
        return sidebar->selectionStatus(*rowOf(element));
    }
    std::optional<QColor> backgroundOf(std::shared_ptr<zp::Element> const& element) const {
        return sidebar->background(*rowOf(element));
    }
    QVariant shown(std::shared_ptr<zp::Element> const& element, int role) const {
        // The index is looked up through the row's place on screen, so the row has to be in view.
        const QModelIndex index = sidebar->indexAt(rectOf(element).center());
        return sidebar->model()->data(index, role);
    }
    void choose(std::shared_ptr<zp::Element> const& element, QString const& entry) {
        AppSideBar::Item r = rowOf(element);
        ASSERT_NE(r, nullptr);
        // The menu is never opened on screen: the entry is found by its exact text and triggered
        // directly. The loop returns at the first match, so FAIL() is reached when no entry has
        // that text.
        auto menu = sidebar->contextMenu(r);
        for (QAction* action : menu->actions())
            if (action->text() == entry) return action->trigger();
        FAIL() << "no entry " << entry.toStdString();
    }
    std::vector<uint32_t> selectedElements() const {
        std::vector<uint32_t> ids;
        for (auto const& id : control->activeSelectedIds()) ids.push_back(id.elementId);
        // Sorted, so that a comparison does not depend on the order in which elements were
        // selected; expected lists are written in ascending id.
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    int visibleFields() const {
        int shown = 0;
        for (QLineEdit* field : sidebar->findChildren<QLineEdit*>()) shown += field->isVisible() ? 1 : 0;
        return shown;
    }
    std::size_t elementCount() const {
        return engine().database->perform([](std::shared_ptr<zp::Database> const& d) { return d->elements.size(); });
    }
    // The pixel 4 in from the left at half the row's height shows the background, away from symbol
    // and text. The row is painted afresh for it, so hover and selection at this moment count.
    QColor probe(std::shared_ptr<zp::Element> const& element) const {
        const QRect r = rectOf(element);
        return sidebar->viewport()->grab(r).toImage().pixelColor(4, r.height() / 2);
    }

    // The forwarder and the scheme are handed to the controller and the sidebar, so they are
    // declared before them and destroyed after them.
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
    // The first number of an id is the type and the second the element; the third tells parts of
    // it apart. So {6, 3, 0} is the whole body 3 and {4, 3, 17} a face of it.
    const ElementDescription item(QStringLiteral("Body 1"), ZephanId(6, 3, 0), 1);
    struct Case {
        char const* what;
        ZephanControl::MeshZephanIds selected;
        // An id of zeros means that no sketch is being edited. The match goes by element number
        // and not by type: the sketch 7, 3 makes this item of type 6 active because both are
        // element 3.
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
    // Types 4 and 13 have no row symbol of their own and share the dotted square.
    const std::pair<uint8_t, ShellSymbol> cases[] = {{6, ShellSymbol::sidebarBody},   {7, ShellSymbol::sidebarSketch},
                                                     {10, ShellSymbol::sidebarPlane}, {11, ShellSymbol::sidebarMesh},
                                                     {4, ShellSymbol::squareDotted},  {13, ShellSymbol::squareDotted}};
    // The type is a uint8_t, which a stream would print as a character, hence the cast to int.
    for (auto [type, symbol] : cases) EXPECT_EQ(elementKindSymbol(type), symbol) << int(type);
}

TEST_F(AppSideBarTest, RowsFollowTheEnginesListInOrder) {
    QStringList names;
    // The accessible text is the name with its spaces made underscores, a colon and the
    // identifier: a body named "Body 1" with the id 6, 1, 0 reads "Body_1:6-1-0".
    for (int i = 0; i < sidebar->model()->rowCount(); ++i)
        names << sidebar->model()->index(i, 0).data(Qt::AccessibleTextRole).toString();
    const QString b = rowOf(body)->identifier(), s = rowOf(sketch)->identifier(), p = rowOf(plane)->identifier();
    EXPECT_EQ(names[0], QString::fromStdString(body->name()).replace(' ', '_') + ":" + b);
    EXPECT_EQ(names[1], QString::fromStdString(sketch->name()).replace(' ', '_') + ":" + s);
    EXPECT_EQ(names[2], QString::fromStdString(plane->name()).replace(' ', '_') + ":" + p);
    EXPECT_TRUE(b.startsWith("6-")) << b.toStdString();
    EXPECT_TRUE(s.startsWith("7-")) << s.toStdString();
    EXPECT_EQ(shown(body, Qt::ToolTipRole).toString().toStdString(), body->name());
    EXPECT_EQ(shown(sketch, Qt::DisplayRole).toString().toStdString(), sketch->name());
    EXPECT_LT(rectOf(body).bottom(), rectOf(sketch).top());
    EXPECT_LT(rectOf(sketch).bottom(), rectOf(plane).top());
    EXPECT_GE(rectOf(body).width(), sidebar->viewport()->width() - 1) << "a row spans the list";

    // The list coming again unchanged moves no row and repaints none.
    QSignalSpy inserted(sidebar->model(), &QAbstractItemModel::rowsInserted),
        removed(sidebar->model(), &QAbstractItemModel::rowsRemoved),
        reset(sidebar->model(), &QAbstractItemModel::modelReset),
        changed(sidebar->model(), &QAbstractItemModel::dataChanged);
    const QRect before = rectOf(body);
    publish();
    // The same list has to arrive once more before the counts below say anything; without the wait
    // they would be zero because nothing had happened yet.
    settle();
    EXPECT_EQ(rectOf(body), before);
    EXPECT_TRUE(inserted.isEmpty() && removed.isEmpty() && reset.isEmpty() && changed.isEmpty());

    // A change to one element tells that row alone.
    engine().setVisibilityToElements({sketch->zephanId}, zp::Element::Hidden);
    settle();
    // One signal whose first and last index are both row 1 means that the sketch's row alone is
    // repainted.
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.first().first().toModelIndex().row(), 1);
    EXPECT_EQ(changed.first().at(1).toModelIndex().row(), 1);
    EXPECT_EQ(rowOf(sketch)->visibilityMode(), 0);
    EXPECT_TRUE(inserted.isEmpty() && removed.isEmpty() && reset.isEmpty());

    control->setElementsDescriptions({});
    EXPECT_TRUE(sidebar->items().isEmpty());
}

TEST_F(AppSideBarTest, ClicksSelectThroughTheEngineAndRowsShowIt) {
    // Taken before anything is selected or hovered, this is the colour of a clear row that later
    // probes are compared with.
    const QColor unselected = probe(plane);

    click(body);
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{body->zephanId.elementId});
    EXPECT_EQ(statusOf(body), AppSideBar::SelectionStyle::elementselected);
    EXPECT_EQ(probe(body), Assets::color(AssetColor::mvlSideBarSelectedBackground, ColorScheme::Light));
    EXPECT_EQ(sidebar->textColor(*rowOf(body)), Assets::color(AssetColor::mvlSideBarSelectedText, ColorScheme::Light));

    click(plane, Qt::ShiftModifier);
    EXPECT_EQ(selectedElements(), (std::vector<uint32_t>{body->zephanId.elementId, plane->zephanId.elementId}));
    click(plane, Qt::ControlModifier);  // only Shift extends
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{plane->zephanId.elementId});
    EXPECT_EQ(statusOf(body), AppSideBar::SelectionStyle::unselected);
    sidebar->setHoveredId({0, 0, 0});  // the synthesised clicks moved the pointer over the rows
    EXPECT_EQ(probe(body), unselected);
    keep(*sidebar, "sidebar-plane-selected.png");

    // A face of the body: the partial look, between clear and the selected blue.
    control->setActiveSelectedIds({{4, body->zephanId.elementId, 7}});
    const QColor partial = probe(body);
    EXPECT_EQ(statusOf(body), AppSideBar::SelectionStyle::elementpartiallyselected);
    EXPECT_NE(partial, unselected);
    EXPECT_GT(partial.blue(), partial.red());
    EXPECT_EQ(sidebar->textColor(*rowOf(body)), Assets::color(AssetColor::mvlSideBarText, ColorScheme::Light));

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
    // A window deletes its children, but the fixture owns the sidebar. The guard is declared after
    // the window and so runs before the window is destroyed, also when an assertion ends the test
    // early.
    auto giveBack = qScopeGuard([&] { sidebar->setParent(nullptr); });
    // setParent() hides a widget, so the sidebar has to be shown again.
    sidebar->show();
    window.resize(480, 300);
    window.show();
    window.activateWindow();
    // A widget can hold the keyboard focus just in an active window, so the test waits for that
    // before it gives the focus to the view.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    ASSERT_TRUE(waitFor([&] { return view->hasFocus(); }));

    click(body);
    EXPECT_TRUE(view->hasFocus()) << "the row took the focus";
    clickEye(plane);
    EXPECT_TRUE(view->hasFocus()) << "the eye took the focus";
}

TEST_F(AppSideBarTest, TheSketchBeingEditedAndTheHoveredRowShowTheHoverBackground) {
    const QColor clear = probe(plane);
    const QColor hover = Assets::color(AssetColor::mvlSideBarOnHoverBackground, ColorScheme::Light);
    // The sketch is made active without being selected, since a selection would win over the
    // active look.
    control->setActiveSketch(sketch->zephanId);
    EXPECT_EQ(statusOf(sketch), AppSideBar::SelectionStyle::elementactive);
    EXPECT_EQ(backgroundOf(sketch), hover);
    EXPECT_NE(probe(sketch), clear);

    // The pointer over a row, then off the list.
    const QPoint over = rectOf(plane).center();
    // The event goes straight to the viewport, so the hover is set without moving the real
    // pointer.
    QMouseEvent move(QEvent::MouseMove, over, sidebar->viewport()->mapToGlobal(over), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(sidebar->viewport(), &move);
    EXPECT_EQ(sidebar->hoveredId(), plane->zephanId);
    EXPECT_EQ(backgroundOf(plane), hover);
    // A hovered row and the row of the edited sketch are painted in one and the same colour.
    EXPECT_EQ(probe(plane), probe(sketch));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(sidebar->viewport(), &leave);
    EXPECT_TRUE(sidebar->hoveredId().isZero());
    EXPECT_EQ(probe(plane), clear);
    keep(*sidebar, "sidebar-sketch-active.png");
}

TEST_F(AppSideBarTest, TheEyeHidesWithoutSelectingAndShowsItOnceTheListComes) {
    // The plane is selected first so that the check after the eye's click can show this selection
    // untouched.
    click(plane);
    const QImage eyeOpen = sidebar->viewport()->grab(AppSideBarRow::eyeRect(rectOf(body))).toImage();
    clickEye(body);
    EXPECT_FALSE(body->isVisible());
    EXPECT_EQ(selectedElements(), std::vector<uint32_t>{plane->zephanId.elementId});
    // The engine hides the body at once, but the row keeps its old state until the list comes
    // round; the eye's picture is compared after that.
    settle();
    ASSERT_EQ(sidebar->items().size(), 3);
    EXPECT_EQ(rowOf(body)->visibilityMode(), 0);
    EXPECT_NE(sidebar->viewport()->grab(AppSideBarRow::eyeRect(rectOf(body))).toImage(), eyeOpen)
        << "the eye shows the element hidden";
    keep(*sidebar, "sidebar-body-hidden.png");

    clickEye(body);
    EXPECT_TRUE(body->isVisible());
}

TEST_F(AppSideBarTest, ShowAllAndHideOthersFromTheMenu) {
    clickEye(plane);
    // The menu is made from the row's description, so each change has to come back in the list
    // before the next entry is chosen.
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
    // The entry reads "Hide" for a visible element and "Show" for a hidden one, so this needs the
    // list after "Show All" and the check below the list after "Hide".
    choose(body, "Hide");
    EXPECT_FALSE(body->isVisible());
    settle();
    auto menu = sidebar->contextMenu(rowOf(body));
    EXPECT_EQ(menu->actions().first()->text(), "Show");
    // Separators count as actions too: six entries and two separators make 8.
    EXPECT_EQ(menu->actions().size(), 8) << "two separators stay two";
}

TEST(AppSideBarDelete, TakesTheSelectedElementsElseTheRowsOwn) {
    // The recording engine notes each call as text, which lets the test read exactly what a
    // deletion would send without deleting anything.
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    AppSideBar sidebar(engine, control, scheme);
    control.setElementsDescriptions({std::make_shared<ElementDescription>("Body 1", ZephanId(6, 1, 0), 1),
                                     std::make_shared<ElementDescription>("Sketch 1", ZephanId(7, 2, 0), 1),
                                     std::make_shared<ElementDescription>("Plane 1", ZephanId(10, 3, 0), 1)});
    auto remove = [&](QString const& identifier) {
        // Calls from setting up the rows or from an earlier round are cleared, so the result holds
        // just what this menu caused.
        engine.clear();
        auto menu = sidebar.contextMenu(sidebar.item(identifier));
        for (QAction* action : menu->actions())
            if (action->text() == "Delete") action->trigger();
        return engine.calls;
    };
    control.setActiveSelectedIds({{6, 1, 0}, {10, 3, 0}});
    // The menu is opened on the sketch, yet the selected body and plane are deleted and the sketch
    // is not.
    EXPECT_EQ(remove("7-2-0"), std::vector<std::string>{"deleteElements 6:1:0 10:3:0"}) << "the two selected";
    // A selected face does not make its body a selected element, so the row under the menu, the
    // plane, is the one to go.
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
    // Read before the deletion, because the tag is what finds the body among the kernel's bodies
    // afterwards.
    const int bodyTag = body->bodyTag;

    // The menu belongs to the plane, which is not selected; it has to be the one element left.
    choose(plane, "Delete");
    ASSERT_TRUE(waitFor([&] { return elementCount() == 1u; })) << elementCount() << " elements left";
    EXPECT_TRUE(waitFor([&] { return sidebar->items().size() == 1; }));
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
    EXPECT_TRUE(waitFor([&] { return sidebar->items().size() == 3; }));
    EXPECT_NE(rowOf(body), nullptr);
    EXPECT_NE(rowOf(sketch), nullptr);
    // Found by the tag from before the deletion, so undo brings back the body under its old tag
    // and not as a new one.
    EXPECT_TRUE(inKernel());
}

TEST_F(AppSideBarTest, RenameInPlaceReachesTheEngineOnReturnOnly) {
    choose(body, "Rename");
    ASSERT_TRUE(sidebar->isRenaming(*rowOf(body)));
    QLineEdit* field = sidebar->renameField();
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->isVisible());
    EXPECT_TRUE(field->geometry().contains(rectOf(body).center())) << "the field stands in the row";
    EXPECT_EQ(field->text().toStdString(), body->name());
    field->selectAll();
    QTest::keyClicks(field, "Bracket arm");
    // The typed name is already in the row's description while the engine's body still has the old
    // one; Return is what carries it over.
    EXPECT_EQ(rowOf(body)->name(), "Bracket arm") << "the list shows the typed name";
    EXPECT_EQ(body->name(), "Body 1") << "nothing sent before Return";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(body->name(), "Bracket arm");
    // The field is taken away once the event loop has run, so events are processed before it is
    // expected to be gone.
    QApplication::processEvents();
    EXPECT_FALSE(sidebar->isRenaming(*rowOf(body)));
    EXPECT_EQ(sidebar->renameField(), nullptr);
    EXPECT_EQ(shown(body, Qt::AccessibleTextRole).toString(), "Bracket_arm:" + rowOf(body)->identifier());

    // A rename moved to another row leaves the first element's name alone.
    choose(plane, "Rename");
    sidebar->renameField()->selectAll();
    QTest::keyClicks(sidebar->renameField(), "Floor");
    choose(sketch, "Rename");
    QApplication::processEvents();
    EXPECT_FALSE(sidebar->isRenaming(*rowOf(plane)));
    EXPECT_TRUE(sidebar->isRenaming(*rowOf(sketch)));
    ASSERT_NE(sidebar->renameField(), nullptr);
    EXPECT_TRUE(sidebar->renameField()->geometry().contains(rectOf(sketch).center()));
    // Visible fields are counted, so a field of the first rename that is hidden but not yet
    // deleted does no harm.
    EXPECT_EQ(visibleFields(), 1);
    // "Floor" was typed but never confirmed with Return, so the engine must not have received it.
    EXPECT_NE(plane->name(), "Floor");
    keep(*sidebar, "sidebar-renaming.png");
}

TEST_F(AppSideBarTest, ARenamedRowIsNotLeftHighlighted) {
    // The row was entered; then the pointer went off to the menu's entry and on, while
    // the menu held it: the list never heard it leave.
    QCursor::setPos(sidebar->mapToGlobal(QPoint(sidebar->width() + 300, sidebar->height() + 300)));
    QApplication::processEvents();
    const QPointF inside = rectOf(body).center();
    QMouseEvent enter(QEvent::MouseMove, inside, sidebar->viewport()->mapToGlobal(inside), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
    // The sent move marks the row as hovered while the real pointer is elsewhere, the same
    // disagreement that the open menu leaves behind.
    QApplication::sendEvent(sidebar->viewport(), &enter);
    ASSERT_TRUE(backgroundOf(body)) << "hovered";
    choose(body, "Rename");
    sidebar->renameField()->selectAll();
    QTest::keyClicks(sidebar->renameField(), "Arm");
    QTest::keyClick(sidebar->renameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(backgroundOf(body)) << "no highlight left on the renamed row";

    // Renamed with the pointer still on it, the row shows its hover.
    choose(body, "Rename");
    // Now the real pointer is put on the row before Return, so the highlight that had to vanish
    // above has to be there this time.
    QCursor::setPos(sidebar->viewport()->mapToGlobal(inside.toPoint()));
    QTest::keyClick(sidebar->renameField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(backgroundOf(body));
}

TEST_F(AppSideBarTest, AColourDroppedOnABodyRowRecoloursItUndoably) {
    const zp::float3 before = body->color();
    // Plays a whole drag, with enter, move and drop at one point inside the row, and is true when
    // all three events were accepted. The data is owned by the call and outlives the events that
    // point to it.
    auto drop = [&](std::shared_ptr<zp::Element> const& element, std::unique_ptr<QMimeData> data) {
        const QPoint at = rectOf(element).topLeft() + QPoint(30, 10);
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sidebar->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sidebar->viewport(), &move);
        QDropEvent event(QPointF(at), Qt::CopyAction, data.get(), Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(sidebar->viewport(), &event);
        return enter.isAccepted() && move.isAccepted() && event.isAccepted();
    };
    auto text = std::make_unique<QMimeData>();
    text->setText("orange");
    EXPECT_FALSE(drop(body, std::move(text))) << "data that is no colour is refused";

    // The sketch's row takes the colour too. The body's drop comes second, so a single undo
    // reaches it first.
    EXPECT_TRUE(drop(sketch, colordrag::mimeData(QColor(255, 0, 0))));
    EXPECT_TRUE(drop(body, colordrag::mimeData(QColor(255, 0, 0))));
    // The colour arrives as floats, so pure red is tested with a small tolerance: red above 0.99
    // and green below 0.01.
    ASSERT_TRUE(waitFor([&] { return body->color().x > 0.99f && body->color().y < 0.01f; }));
    EXPECT_EQ(elementCount(), 3u);

    engine().undo();
    // Undo has to bring back the stored value itself, so the components are compared exactly and
    // without a tolerance.
    ASSERT_TRUE(waitFor([&] { return body->color().x == before.x && body->color().y == before.y; }));
}

TEST(AppSideBarLongList, RowsArePaintedNotWidgetsAndEveryOneIsReachable) {
    zp::test::RecordingEngineCalls engine;
    ZephanControl control{engine};
    ColorSchemeWatcher scheme;
    AppSideBar sidebar(engine, control, scheme);
    sidebar.resize(260, 400);
    sidebar.show();
    ElementDescriptions list;
    // Ids run from 1 and rows from 0, so the element 5000 stands in row 4999.
    for (uint32_t i = 1; i <= 5000; ++i)
        list << std::make_shared<ElementDescription>(QStringLiteral("Body %1").arg(i), ZephanId(6, i, 0), 1);
    control.setElementsDescriptions(list);
    QApplication::processEvents();
    // Counts all widgets inside the sidebar, scroll bars included. A handful for 5000 rows shows
    // that the number does not grow with the list.
    EXPECT_LT(sidebar.findChildren<QWidget*>().size(), 20) << "a widget per row";

    const ZephanId last(6, 5000, 0);
    // The last row must be out of view at first, or scrolling to it would prove nothing.
    EXPECT_FALSE(sidebar.viewport()->rect().intersects(sidebar.rowRect(last)));
    sidebar.scrollTo(sidebar.model()->index(4999, 0));
    QApplication::processEvents();
    const QRect row = sidebar.rowRect(last);
    ASSERT_TRUE(sidebar.viewport()->rect().contains(row));
    engine.clear();
    QTest::mouseClick(sidebar.viewport(), Qt::LeftButton, Qt::ShiftModifier, QPoint(row.left() + 40, row.center().y()));
    // The row is found by its place after scrolling, and the click must name element 5000 and not
    // the one that stood there before. The 1 at the end goes with the Shift key held.
    EXPECT_EQ(engine.calls, std::vector<std::string>{"elementClickedOnSidebar 6:5000:0 1"});
}
