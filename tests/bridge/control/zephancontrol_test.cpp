/*
 * Drives one control through the calls that the engine and the interface make on it, then checks
 * the state it shows, the Qt signals it sends and what reaches the recording engine. Most tests
 * take the control and the engine from the fixture; the feed test builds its own pair, because it
 * needs a local server to fetch from. Reports are normally checked right after the call, while the
 * element list and the feed arrive later and need a running event loop. Within a test the state
 * carries over from step to step, so the order of the calls matters.
 */
#include "app/services/usersettings.h"
#include "app/view3d/vertexbufferstore.h"
#include "app/view3d/viewcontextmenu.h"
#include "bridge/bridgerelay.h"
#include "bridge/qtbridge.h"
#include "tests/bridge/control/controlfixture.h"
#include "tests/support/localhttpserver.h"

#include <QAction>
#include <QElapsedTimer>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <array>

using control::test::ControlFixture;

namespace {

class ZephanControlTest : public ControlFixture {};

// Builds a list whose length tells it apart from the lists of other reports. The ids run from
// 6:0:0 upwards, so listOf(3) holds E0, E1 and E2, and a longer list begins with the same
// elements.
ElementDescriptions listOf(int count) {
    ElementDescriptions list;
    for (int i = 0; i < count; ++i)
        list.push_back(std::make_shared<ElementDescription>(QString("E%1").arg(i), zp::ZephanId{6, uint32_t(i), 0}, 1));
    return list;
}

}  // namespace

TEST_F(ZephanControlTest, StartsInTheBrowserWithNothingShownAndIsTheControlDelegate) {
    EXPECT_TRUE(control->isProjectPickerPresented());
    EXPECT_FALSE(control->longOperationRunning());
    EXPECT_FALSE(control->longOperationModal());
    EXPECT_FALSE(control->filesErrorMessage());
    EXPECT_TRUE(control->elementsDescriptions().isEmpty());
    EXPECT_TRUE(control->inputPanelDefinition()->fields().isEmpty());
    EXPECT_EQ(control->inputPanelDefinition()->uniqueID(), 0);
    EXPECT_EQ(control->pickerColor(), QColor(Qt::white));
    EXPECT_FALSE(control->showKeyPadInputId());
    EXPECT_EQ(control->activeSketchId(), (zp::ZephanId{}));
    EXPECT_EQ(BridgeRelay::shared().controlDelegate(), control.get());
    // The relay is shared by the whole process, so these two checks compare addresses: it must
    // point at this test's control and at the store that control owns.
    EXPECT_EQ(BridgeRelay::shared().meshDelegate(), &control->store());
    EXPECT_TRUE(control->viewParameters().perspective);

    // Equal assignments still signal.
    QSignalSpy picker(control.get(), &ZephanControl::isProjectPickerPresentedChanged);
    QSignalSpy mode(control.get(), &ZephanControl::modeChanged);
    control->setIsProjectPickerPresented(true);
    control->setMode(0);
    control->setInputMode(0);
    EXPECT_EQ(picker.count(), 1);
    // setMode and setInputMode both report through modeChanged, one signal each, which makes two
    // although the mode stays 0.
    EXPECT_EQ(mode.count(), 2);
}

// Sends five reports about 10 ms apart and expects a single signal, sent only after the reports
// have been quiet for the set time. The wait between reports runs the event loop, so a control
// that published at once would already be caught by the zero count.
TEST_F(ZephanControlTest, ElementReportsInABurstPublishOnceWithTheLastList) {
    QSignalSpy published(control.get(), &ZephanControl::elementsDescriptionsChanged);
    QElapsedTimer burst, sinceLast;
    burst.start();
    for (int i = 1; i <= 5; ++i) {
        control->elementDatabaseUpdate(listOf(i));
        // Restarted after each report, so once the loop ends it measures from the fifth report
        // alone.
        sinceLast.start();
        QTest::qWait(10);
    }
    // A machine stalled for the whole quiet period cannot show the burst.
    if (burst.elapsed() >= ZephanControl::elementListQuietMilliseconds) GTEST_SKIP() << "burst took too long";
    EXPECT_EQ(published.count(), 0);
    ASSERT_TRUE(published.wait(1000));
    // The quiet period has to count from the last report, not the first. The 5 ms of slack allow
    // for a timer that fires slightly early.
    EXPECT_GE(sinceLast.elapsed(), ZephanControl::elementListQuietMilliseconds - 5);
    // Keeps the event loop running a little longer, so that a second, late signal for the same
    // burst would be counted.
    QTest::qWait(150);
    EXPECT_EQ(published.count(), 1);
    EXPECT_EQ(control->elementsDescriptions().size(), 5);
}

TEST_F(ZephanControlTest, ReportsThatKeepComingStillPublishTheListAndEndWithTheLast) {
    // An opened project's sketch fills report one after another for longer than the
    // quiet period ever lasts: the list must not wait for the last of them.
    QSignalSpy published(control.get(), &ZephanControl::elementsDescriptionsChanged);
    QElapsedTimer stream;
    stream.start();
    int reports = 0;
    // Reports come at half the quiet period, so waiting for quiet alone would hold the list back
    // until the loop ends. Running for three times the longest wait leaves room for at least two
    // forced publishes on the way.
    while (stream.elapsed() < 3 * ZephanControl::elementListLongestWaitMilliseconds) {
        control->elementDatabaseUpdate(listOf(++reports));
        QTest::qWait(ZephanControl::elementListQuietMilliseconds / 2);
    }
    EXPECT_GE(published.count(), 2) << "published while the reports kept coming";
    // Each list is one element longer than the one before, so a size equal to the number of
    // reports can only be the last list. It may still be waiting for its quiet period here, hence
    // the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->elementsDescriptions().size() == reports; }, 1000));
}

// Walks one control through the reports in turn, a block for each kind of state. Later blocks
// start from what earlier ones left behind, so moving a block can change what it sees.
TEST_F(ZephanControlTest, EngineReportsChangeTheirState) {
    // Grid: exact-equality guard, locale text, unit of the settings.
    QSignalSpy gridText(control.get(), &ZephanControl::gridSizeTextChanged);
    control->gridSize(0.5);
    EXPECT_EQ(control->gridSizeText(), "0.5");
    EXPECT_EQ(control->gridSizeUnit(), "mm");
    // The same step again must not signal, which is why the count below stays at one after two
    // calls.
    control->gridSize(0.5);
    EXPECT_EQ(gridText.count(), 1);
    struct GridCase {
        double step;
        zp::UnitLength unit;
        const char* text;
        const char* symbol;
    };
    for (GridCase c : {GridCase{1000, zp::UnitLength::Meter, "1,000", "m"},
                       GridCase{0.125, zp::UnitLength::Inch, "0.125", "in"},
                       GridCase{2, zp::UnitLength::Foot, "2", "ft"},
                       GridCase{0.0000012, zp::UnitLength::Centimeter, "0", "cm"},
                       // The steps far out, as the grid works them out.
                       GridCase{49999999254.94194, zp::UnitLength::Millimeter, "5E+10", "mm"},
                       GridCase{99999998509.88388, zp::UnitLength::Millimeter, "1E+11", "mm"},
                       GridCase{499999.9925494194, zp::UnitLength::Millimeter, "500,000", "mm"},
                       GridCase{12.7, zp::UnitLength::Inch, "12.7", "in"},
                       GridCase{3, zp::UnitLength(9), "3", ""}}) {
        // The unit is set in the engine's configuration before the step is reported, since the
        // report itself carries only a number. The step is shown as given, not converted: 12.7
        // with inches reads "12.7". Each step also differs from the one before it, so the equality
        // guard does not swallow a case.
        engine.currentConfiguration.units.length = c.unit;
        control->gridSize(c.step);
        EXPECT_EQ(control->gridSizeText(), c.text);
        EXPECT_EQ(control->gridSizeUnit(), c.symbol);
    }

    // Modes ask the feed with their names, empty beyond the tables: each pair of
    // names finds the one tutorial made for it.
    auto tutorial = [](const char* title, const char* mode, std::optional<QString> subMode) {
        DownloadedAppfeedItem item;
        item.title = title;
        item.tutorialurl = QUrl(QStringLiteral("https://example.invalid/") + title);
        item.mode = mode;
        item.subMode = std::move(subMode);
        return item;
    };
    control->appfeedManager().apply({tutorial("unnamed", "", std::nullopt),
                                     tutorial("unnamed boolean", "", QStringLiteral("BooleanAuto")),
                                     tutorial("extrude boolean", "Extrude", QStringLiteral("BooleanAuto")),
                                     tutorial("extrude", "Extrude", std::nullopt)});
    QStringList offered;
    // Writes down what is on offer at each signal, so the test sees the order of the offers and
    // not just the last one.
    QObject::connect(control.get(), &ZephanControl::tutorialVideoChanged, control.get(),
                     [&] { offered << (control->tutorialVideo() ? control->tutorialVideo()->title() : "none"); });
    // Each call changes one half of the pair and keeps the other. Mode 99 has no name and finds
    // "unnamed"; sub-mode 17 adds BooleanAuto and finds "unnamed boolean"; mode 2 is Extrude and,
    // with BooleanAuto still set, finds "extrude boolean"; sub-mode 0 has no name, which leaves
    // "extrude".
    control->setInputMode(99);
    control->setInputSubMode(17);
    control->setInputMode(2);
    control->setInputSubMode(0);
    EXPECT_EQ(offered, (QStringList{"unnamed", "unnamed boolean", "extrude boolean", "extrude"}));
    EXPECT_EQ(control->mode(), 2);
    EXPECT_EQ(control->subMode(), 0);

    // Selection: sketch geometry flag, the store's marks, the published list.
    const std::array<zp::ZephanId, 2> picked{zp::ZephanId{4, 1, 2}, zp::ZephanId{1, 3, 1}};
    // One call has to update the flag, the control's own list and the store's list together, and
    // an empty selection has to clear all three, or the view would keep marking elements that are
    // no longer selected.
    control->selectElements(picked);
    EXPECT_TRUE(control->isSketchElementSelected());
    EXPECT_EQ(control->activeSelectedIds().size(), 2u);
    EXPECT_EQ(control->store().lastSelectedZephanIds.size(), 2u);
    control->selectElements({});
    EXPECT_FALSE(control->isSketchElementSelected());
    EXPECT_TRUE(control->activeSelectedIds().empty());
    EXPECT_TRUE(control->store().lastSelectedZephanIds.empty());

    // Highlight: the first id is kept for the context menu; nothing published.
    QSignalSpy selected(control.get(), &ZephanControl::activeSelectedIdsChanged);
    const std::array<zp::ZephanId, 3> hovered{zp::ZephanId{3, 1, 4}, zp::ZephanId{4, 1, 2}, zp::ZephanId{6, 1, 0}};
    // The store receives all three ids while the control keeps only the first. An empty highlight
    // must also drop that first id, so that a context menu is not built for an element no longer
    // under the pointer.
    control->highlightElements(hovered);
    EXPECT_EQ(control->highlightedElementForContextMenu(), (zp::ZephanId{3, 1, 4}));
    EXPECT_EQ(control->store().lastHighlightedIdsInput.size(), 3u);
    control->highlightElements({});
    EXPECT_FALSE(control->highlightedElementForContextMenu());
    EXPECT_EQ(selected.count(), 0);

    // Option toggles: a new tool's list clears the active set, keeps the disabled one.
    control->setOptionIconActive(3, true);
    control->setOptionIconEnabled(4, false);
    EXPECT_TRUE(control->isOptionIconActive(3));
    control->showOptionsIcons({std::make_shared<OptionIconsToogle>("Symmetric", "icon", 3)});
    EXPECT_TRUE(control->optionIconActive().isEmpty());
    EXPECT_TRUE(control->optionIconDisable().contains(4));
    EXPECT_EQ(control->optionIconsToogle().size(), 1);
    control->setOptionIconEnabled(4, true);
    EXPECT_TRUE(control->optionIconDisable().isEmpty());

    // Panel options: non-integer entries never arrive as such; the map is taken whole.
    control->setInputPanelOptions({{1, 5}, {2, -1}});
    EXPECT_EQ(control->inputPanelOptionsActive(), (QMap<qint64, qint64>{{1, 5}, {2, -1}}));

    // Messages compare first; the title is assigned on its own.
    QSignalSpy message(control.get(), &ZephanControl::uiMessageChanged);
    QSignalSpy title(control.get(), &ZephanControl::uiTitleChanged);
    control->setUIMessage(QString("Pick a face"), QString("Extrude"));
    // Repeats the message with another title: the message signals once in total, the title twice.
    control->setUIMessage(QString("Pick a face"), QString("Revolve"));
    EXPECT_EQ(message.count(), 1);
    EXPECT_EQ(title.count(), 2);
    EXPECT_EQ(control->uiTitle(), "Revolve");
    QSignalSpy error(control.get(), &ZephanControl::uiErrorMessageChanged);
    // Clearing an error that is already clear is silent, the first text signals and its repeat
    // does not, so three calls give one signal.
    control->setUIErrorMessage(std::nullopt);
    control->setUIErrorMessage(QString("Modelling operation impossible"));
    control->setUIErrorMessage(QString("Modelling operation impossible"));
    EXPECT_EQ(error.count(), 1);

    // Measurement, picker, sketch, long operation.
    control->setGeometryInfo(QString("12.50 mm"), std::nullopt, std::nullopt);
    // A missing third argument is stored as empty text, while a missing second one stays absent.
    // Without the first argument there is no measurement at all, whatever else is passed, as the
    // next call shows.
    EXPECT_EQ(control->geometryInfo(), (GeometryInfo{"12.50 mm", std::nullopt, ""}));
    control->setGeometryInfo(std::nullopt, QString("icon"), QString("x"));
    EXPECT_FALSE(control->geometryInfo());
    control->setPickerColor({0.2f, 0.4f, 0.6f});
    EXPECT_EQ(control->pickerColor().alphaF(), 1.0f);
    // QColor keeps its channels as 16-bit integers, so 0.4 does not come back exactly and is
    // compared with a tolerance.
    EXPECT_NEAR(control->pickerColor().greenF(), 0.4f, 1e-3);
    control->activeSketch({7, 3, 0});
    EXPECT_EQ(control->activeSketchId(), (zp::ZephanId{7, 3, 0}));
    // Progress without a running modal operation is dropped and must not create one. Once the
    // modal is set, the same text fills its empty progress and leaves the title alone.
    control->setLongOperationProgressMessage(QString("50 %"));
    EXPECT_FALSE(control->longOperationModal());
    control->setLongOperationModal(LongOperationModal{"Export", std::nullopt});
    control->setLongOperationProgressMessage(QString("50 %"));
    EXPECT_EQ(control->longOperationModal(), (LongOperationModal{"Export", QString("50 %")}));
}

// Fields are addressed by their unique input id, not by their place in the panel: 7 is the first
// field and 8 the second.
TEST_F(ZephanControlTest, PanelReportsDecodeSetValuesAndKeepTheOldPanelOnBadText) {
    showPanel({7, 8});
    const auto panel = control->inputPanelDefinition();
    ASSERT_EQ(panel->fields().size(), 2);
    EXPECT_EQ(panel->uniqueID(), 5);

    // The value is scaled by a thousand for a text in millimetres: 0.0125 becomes 12.5 and is
    // written with two digits as "12.50 mm".
    control->setValueToUniqueInput(8, 0.0125);
    EXPECT_EQ(panel->fields()[1]->rawStringValue(), "12.50 mm");
    control->setValueToUniqueInput(99, 1.0);  // no such field
    EXPECT_EQ(panel->fields()[0]->rawStringValue(), "0.00 mm");

    QSignalSpy panels(control.get(), &ZephanControl::inputPanelDefinitionChanged);
    // This text is valid JSON, but its field has no uniqueInputID; the next one is not JSON at
    // all. Either way the shown panel has to stay in place, without a signal, so that values
    // already entered are not lost.
    control->showInputPanel(R"({"fields":[{"formatterType":1,"label":"Distance"}],"uniqueID":6})");
    control->showInputPanel("not a panel");
    EXPECT_EQ(panels.count(), 0);
    EXPECT_EQ(control->inputPanelDefinition(), panel);

    control->setPositionToUniqueInput(7, {1, 2, 3});
    control->setPositionToUniqueInput(7, {1, 2, 3});
    EXPECT_EQ(control->positionsForInputFields().at(7), (zp::float3{1, 2, 3}));
}

// One toggle has to arrive in three places: the control's active set, the relay's copy and the
// engine. Switching off is checked on the relay, which would otherwise go on answering with the
// old state.
TEST_F(ZephanControlTest, ToggledOptionsReachTheEngineAndTheRelaysMirror) {
    control->toggleOptionIcon(11, true);
    EXPECT_TRUE(control->optionIconActive().contains(11));
    EXPECT_TRUE(BridgeRelay::shared().isOptionIconActive(11));
    EXPECT_TRUE(engine.called("updateOption 11"));
    control->toggleOptionIcon(11, false);
    EXPECT_FALSE(BridgeRelay::shared().isOptionIconActive(11));
}

TEST_F(ZephanControlTest, ModeReportsOnTheMainThreadArriveBeforeTheEngineCallReturns) {
    zp::QtBridge bridge;
    // No event loop runs between these reports and the checks, so a queued delivery would leave
    // the old modes in place and fail.
    bridge.setInputMode(5);
    bridge.setInputSubMode(22);
    EXPECT_EQ(control->mode(), 5);
    EXPECT_EQ(control->subMode(), 22);
}

TEST_F(ZephanControlTest, ViewReportsActOnTheViewParameters) {
    ViewParameters& view = control->viewParameters();
    view.pushCurrentViewMatrix();
    // A copy, whereas view is a reference that follows the control's changes. The pop below must
    // bring back both this matrix and the perspective that the workplane view switched off.
    const auto saved = view.viewMatrix;
    control->setViewFromWorkplane(engine.visibleWorkplane, {0, 0});
    EXPECT_FALSE(view.perspective);
    EXPECT_NE(view.viewMatrix, saved);
    control->popCurrentViewMatrix();
    EXPECT_EQ(view.viewMatrix, saved);
    EXPECT_TRUE(view.perspective);
    control->setProjectionMatrix(view.projectionMatrix, simd::float4x4::identity(), simd::float4x4::identity(), false);
    EXPECT_EQ(view.viewMatrix, simd::float4x4::identity());
    control->setDefaultView();
    // The default view must also be handed to the engine, or the two would work with different
    // view matrices.
    EXPECT_EQ(engine.lastView, view.viewMatrix);
}

TEST_F(ZephanControlTest, ContextMenuHideActsOnTheElementItWasBuiltFor) {
    const std::array<zp::ZephanId, 1> first{zp::ZephanId{6, 1, 0}};
    control->highlightElements(first);
    // The menu is built while 6:1:0 is highlighted, and the highlight moves to 6:2:0 before Hide
    // is triggered. The action must keep the id it was built with, because the pointer can cross
    // other elements while the menu is open.
    auto menu = control->contextMenuHandler().menu(control->highlightedElementForContextMenu());
    const std::array<zp::ZephanId, 1> later{zp::ZephanId{6, 2, 0}};
    control->highlightElements(later);
    for (QAction* a : menu->actions())
        if (a->text() == "Hide") a->trigger();
    // Comparing the whole list also fails when the menu has no Hide entry, or when the action runs
    // twice.
    EXPECT_EQ(engine.callsStartingWith("hide"), (std::vector<std::string>{"hide 6:1:0"}));
}

TEST(ZephanControlFeed, AFeedArrivingAfterTheToolChangeIsOfferedAtTheNextChange) {
    zp::test::RecordingEngineCalls engine;
    zp::test::LocalHttpServer server;
    server.reply({200, R"({"items":[{"id":"e","title":"Extrude","summary":"s","image":"https://i.test/e.png",)"
                       R"("date":"2024-01-02T03:04:05Z","blog":false,"tutorialurl":"https://v.test/e.mp4",)"
                       R"("mode":"extrude"}]})"});
    QTemporaryDir documents;
    // The feed's file goes into a temporary directory, so the test neither reads nor overwrites a
    // real one.
    ZephanControl online(engine, UserSettings::standard(), OnlineSettings{},
                         {server.url(), documents.filePath("appfeed.json")});
    // Connected before the event loop first runs, so the end of the fetch cannot be missed.
    QSignalSpy fetched(&online.appfeedManager(), &AppfeedManager::fetchEnded);
    // Asks while the feed is still empty and finds nothing. The later sub-mode change asks again
    // with mode 2 still set, and finds the item although the feed spells its mode "extrude" in
    // lower case.
    online.setInputMode(2);
    EXPECT_FALSE(online.tutorialVideo());
    ASSERT_TRUE(fetched.wait(5000));
    EXPECT_EQ(online.appfeedManager().tutorials().size(), 1);
    EXPECT_FALSE(online.tutorialVideo()) << "nobody asks again until the tool changes";
    online.setInputSubMode(0);
    ASSERT_TRUE(online.tutorialVideo());
    EXPECT_EQ(online.tutorialVideo()->title(), "Extrude");
}

TEST_F(ZephanControlTest, GettingStartedAsksForTheDefaultTutorialAndShowsTheSheet) {
    DownloadedAppfeedItem start;
    start.title = "Start";
    start.tutorialurl = QUrl("https://example.invalid/v");
    start.mode = "Default";
    control->appfeedManager().apply({start});
    control->showGettingStarted();
    ASSERT_TRUE(control->tutorialVideo());
    EXPECT_EQ(control->tutorialVideo()->item.title, "Start");
    EXPECT_TRUE(control->isPresentingVideoTutorials());
}

TEST_F(ZephanControlTest, AScreenshotIsWrittenInsideTheRequest) {
    QString written;
    QObject::connect(control.get(), &ZephanControl::saveScreenshotRequested, control.get(),
                     [&](const QString& path) { written = path; }, Qt::DirectConnection);
    // The receiver is connected directly and so runs inside this call, which lets the path be
    // checked on the next line. Nothing is saved here; only the path handed on matters.
    control->requestScreenshot("/tmp/project/thumbnail.png");
    EXPECT_EQ(written, "/tmp/project/thumbnail.png");
}
