// The command table: every row as listed, key names, shortcut texts, the toolbar
// toggle against an engine that reports its switches, the current-tool test, the
// actions and how rows compare.
#include "bridge/control/commandtable.h"
#include "bridge/control/zephancontrol.h"
#include "tests/support/reportingenginecalls.h"

#include <QSet>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cstring>

namespace {

using K = ZPCommandKey;
using Calls = std::vector<std::string>;

using ReportingEngine = zp::test::ReportingEngineCalls;

// Couples a control with an engine that reports mode switches back to it, so that a command's
// later steps see the result of its earlier ones. The helpers put the control into a known state
// and then clear the recorded calls, which leaves only what the command under test sends.
class CommandTableTest : public ::testing::Test {
protected:
    CommandTableTest() {
        // The link back can only be made once both members exist. Calls recorded while the control
        // was being built are cleared with the next line.
        engine.control = &control;
        engine.clear();
    }
    void at(int mode, int subMode) {
        control.setMode(mode);
        control.setSubMode(subMode);
        engine.clear();
    }
    // A project counts as open while the picker is not presented; a new control starts with the
    // picker up.
    void openProject() {
        control.setIsProjectPickerPresented(false);
        engine.clear();
    }

    // Declared before the control, which takes a reference to it: members are built in this order
    // and destroyed in reverse, so the engine outlives its user.
    ReportingEngine engine;
    ZephanControl control{engine};
};

// Folds kind and name into one text for the table below, such as "asset main-confirm". A row
// without an image gives an empty text.
std::string imageText(const std::optional<CommandImage>& image) {
    if (!image) return "";
    return (image->kind == CommandImage::Kind::asset ? "asset " : "symbol ") + image->name.toStdString();
}

TEST(CommandTable, EveryRowIsAsListed) {
    struct Row {
        K key;
        const char* shortcut;  // portable text
        const char* tooltip;
        const char* image;
        // An absent mode differs from mode 0: Confirm switches to mode 0, while Undo has no mode
        // at all.
        std::optional<int> mode, subMode;
        bool action;
    };
    const auto no = std::nullopt;
    const Row rows[] = {
        {K::Confirm, "", "Done", "asset main-confirm", 0, no, false},
        {K::Undo, "Ctrl+Z", "Undo", "symbol arrow.uturn.backward.circle", no, no, true},
        {K::Redo, "Ctrl+Shift+Z", "Redo", "symbol arrow.uturn.forward.circle", no, no, true},
        {K::Import, "Ctrl+Alt+I", "Import", "symbol square.and.arrow.down", no, no, true},
        {K::Export, "Ctrl+Alt+E", "Export", "symbol square.and.arrow.up", no, no, true},
        {K::Sketch, "S", "Create Sketch", "asset main-sketch", 1, 14, false},
        {K::Extrude, "E", "Extrude", "asset modelling-extrude", 2, 17, false},
        {K::Revolve, "Ctrl+R", "Revolve", "asset modelling-revolve", 4, 17, false},
        {K::MoveFace, "", "Move Face", "asset transform-move-face", 5, no, false},
        {K::Hollow, "", "Hollow", "asset modelling-hollow", 7, no, false},
        {K::BodyBoolean, "", "Combine", "asset modelling-combine-bodies", 9, 18, false},
        {K::TaperFace, "", "Taper Face", "asset modelling-tapper-face", 8, no, false},
        {K::AlignFace, "", "Align", "asset transform-align", 10, no, false},
        {K::SplitBody, "", "Split Bodies", "asset modelling-split-bodies", 12, no, false},
        {K::ViewDefault, "Ctrl+1", "Default View", "", no, no, true},
        {K::ViewToFront, "Ctrl+2", "Rotate To Front View", "", no, no, true},
        {K::ViewToBack, "Ctrl+3", "Rotate To Back View", "", no, no, true},
        {K::ViewToTop, "Ctrl+4", "Rotate To Top View", "", no, no, true},
        {K::ViewToBottom, "Ctrl+5", "Rotate To Bottom View", "", no, no, true},
        {K::ViewZoomToFit, "Ctrl+7", "Zoom To Fit Content",
         "symbol arrowtriangle.right.and.line.vertical.and.arrowtriangle.left", no, no, true},
        {K::SketchExit, "", "Exit Sketch", "symbol xmark.circle", 0, no, false},
        {K::SketchSegment, "", "Line", "asset sketch-line", no, 1, false},
        {K::SketchArc, "", "Arc", "asset sketch-arc", no, 2, false},
        {K::SketchRectangle, "", "Rectangle", "asset sketch-rect", no, 4, false},
        {K::SketchCircle, "", "Circle", "asset sketch-circle", no, 3, false},
        {K::SketchNurbsPoints, "", "Curve Fit Points", "asset sketch-spline", no, 5, false},
        {K::SketchNurbsCtrl, "", "Curve Control Points", "asset sketch-ctrl-spline", no, 6, false},
        {K::SketchEllipse, "", "Ellipse", "asset sketch-ellipse", no, 7, false},
        {K::SketchTrash, "", "Delete", "asset sketch-delete", no, no, true},
        {K::SketchTrim, "", "Trim", "asset sketch-trim", no, 9, false},
        {K::SketchTranslate, "", "Translate", "asset sketch-translate", no, 10, false},
        {K::SketchRotate, "", "Rotate", "asset sketch-rotate", no, 11, false},
        {K::SketchNormalSketch, "", "View Normal To Sketch", "asset sketch-normaltoworkplane", no, no, true},
        {K::SketchOffset, "", "Offset", "asset sketch-offset", no, 13, false},
        {K::ExtrudeAuto, "", "Automatic", "asset boolean-auto", no, 17, false},
        {K::ExtrudeUnite, "", "Unite", "asset boolean-unite", no, 18, false},
        {K::ExtrudeSubtract, "", "Subtract", "asset boolean-subtract", no, 19, false},
        {K::ExtrudeIntersect, "", "Intersect", "asset boolean-intersect", no, 20, false},
        {K::ExtrudeNewBody, "", "New Body", "asset booliean-create-body", no, 21, false},
        {K::TransformMove, "M", "Move", "asset transform-move", 6, 22, false},
        {K::TransformUniformScale, "U", "Scale", "asset transform-scale", 6, 26, false},
        {K::TransformRotate, "R", "Rotate", "asset transform-rotate", 6, 23, false},
        {K::NewProject, "Ctrl+N", "New Project", "symbol plus.square", no, no, true},
        {K::OffsetPlane, "", "Offset Plane", "asset construction-offset-plane", 14, no, false},
        {K::RotatePlane, "", "Rotate Plane", "asset construction-rotate-plane", 15, no, false},
        {K::PlaneAtAngle, "", "Plane At Angle", "asset construction-plane-at-angle", 16, no, false},
        {K::CloseProject, "Ctrl+W", "Close Project", "symbol chevron.backward", no, no, true},
        {K::Appearance, "Ctrl+A", "Appearance", "asset main-appearance", 17, no, false},
        {K::Mirror, "", "Mirror", "asset transform-mirror", 18, no, false},
        {K::DeleteFace, "", "Delete Face", "asset modelling-delete-face", 20, no, false},
        {K::Fillet, "F", "Fillet", "asset modelling-fillet", 23, no, false},
        {K::Chamfer, "", "Chamfer", "asset modelling-chamfer", 3, no, false},
        {K::Feedback, "", "Send Feedback", "symbol bubble.and.pencil", no, no, true},
        {K::WhatIsNew, "", "What's New In Morvel", "symbol list.bullet.rectangle", no, no, true},
        {K::ConvertMeshToBody, "", "Convert Mesh To Body", "asset modelling-convert-mesh", 21, no, false},
        {K::ProjectOnPlane, "", "Project On Plane", "asset construction-project-on-plane", 22, no, false},
        {K::ViewNormalToSketch, "Ctrl+S", "View Normal To Sketch", "asset sketch-normaltoworkplane", no, no, true},
        {K::VideoTutorial, "", "Tutorials", "asset video-tutorial", no, no, true},
        {K::GettingStarted, "", "Getting Started with Morvel", "", no, no, true},
    };
    // A set, so a key listed twice in the table makes the count below fall short of 59.
    QSet<K> listed;
    for (auto const& r : rows) {
        SCOPED_TRACE(commandKeyName(r.key).toStdString());
        listed.insert(r.key);
        // Has to stop the test here on failure, because looking up a key without a row ends the
        // whole program.
        ASSERT_TRUE(ZPCommand::hasRow(r.key));
        const ZPCommand row = ZPCommand::command(r.key);
        // The portable form reads the same on each platform, unlike the native one, which may use
        // symbols for the modifiers.
        EXPECT_EQ(row.shortcut().toString(QKeySequence::PortableText).toStdString(), r.shortcut);
        // The first character is the terminator exactly when the listed shortcut is empty.
        EXPECT_EQ(row.key.has_value(), *r.shortcut != 0);
        if (!row.key) {
            EXPECT_EQ(row.modifiers, Qt::NoModifier);  // no key, no modifiers
        }
        EXPECT_EQ(row.tooltip.toStdString(), r.tooltip);
        EXPECT_EQ(imageText(row.image), r.image);
        EXPECT_EQ(row.inputMode, r.mode);
        EXPECT_EQ(row.inputSubMode, r.subMode);
        EXPECT_EQ(bool(row.action), r.action);
        // A row either runs an action or selects a mode or sub-mode; execute depends on this
        // split, as it does nothing for action rows.
        EXPECT_FALSE(row.action && (row.inputMode || row.inputSubMode));
        EXPECT_EQ(ZPCommand::command(r.key), row);  // a second lookup gives the same row
    }
    EXPECT_EQ(listed.size(), 59);
    // Every other key has no row.
    const QSet<K> withoutRow{K::Swept,      K::Loft,          K::SketchProject, K::TransformNonUniformScale,
                             K::TransformMirror, K::Translate2d, K::Rotate2d,      K::UniformScale};
    // Walks the enum by number, so the keys must run from 0 without gaps. A new key fails here
    // until it has a row or is added to the set above, and a new row also needs its entry in the
    // table and a higher count.
    for (int i = 0; i < commandKeyCount; ++i)
        EXPECT_EQ(ZPCommand::hasRow(K(i)), !withoutRow.contains(K(i))) << commandKeyName(K(i)).toStdString();
}

TEST(CommandTableDeathTest, AKeyWithoutRowStopsTheProgram) {
    // This style starts the test program afresh for the dying statement instead of continuing from
    // a bare fork, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(ZPCommand::command(K::Swept), "ZPCommands not found Swept");
    EXPECT_DEATH(ZPCommand::command(K::UniformScale), "ZPCommands not found UniformScale");
}

TEST(CommandTable, KeysAreBuiltFromTheirExactNames) {
    // The round trip proves that no two keys share a name: with a duplicate, one of them would
    // come back as the other. The hash of a key must equal the hash of its name.
    for (int i = 0; i < commandKeyCount; ++i) {
        const QString name = commandKeyName(K(i));
        EXPECT_EQ(commandKeyFromString(name), K(i)) << name.toStdString();
        EXPECT_EQ(qHash(K(i)), qHash(name)) << name.toStdString();
    }
    EXPECT_EQ(commandKeyName(K::Undo), "Undo");
    EXPECT_EQ(commandKeyFromString(u"Confirm"), K::Confirm);
    // Matching is exact: other capitals, a trailing blank or an empty text give no key.
    for (const char16_t* text : {u"confirm", u"Unknown", u"", u"Confirm ", u"CONFIRM"})
        EXPECT_FALSE(commandKeyFromString(text)) << QString::fromUtf16(text).toStdString();
}

TEST(CommandTable, ShortcutTextsReadAsTheKeyboardNamesThem) {
    const std::pair<K, const char*> cases[] = {
        {K::Redo, "Ctrl+Shift+Z"}, {K::Import, "Ctrl+Alt+I"}, {K::Extrude, "E"},
        {K::Hollow, ""},           {K::SketchTrim, ""},       {K::ViewZoomToFit, "Ctrl+7"},
    };
    for (auto const& [key, text] : cases)
        EXPECT_EQ(ZPCommand::command(key).shortcutDescription().toStdString(), text)
            << commandKeyName(key).toStdString();
}

TEST_F(CommandTableTest, ExecuteTogglesTheToolOrItsSubMode) {
    struct Case {
        K key;
        int mode, subMode;  // before
        Calls calls;
    };
    // How a row reacts depends on which of its two values are set. Hollow has only a mode, so
    // executing it at 7/14 leaves the tool with mode 0 and sub-mode 14. Extrude has both: from
    // 0/14 it asks for mode 2 with the default 14, sees 14 reported where it wants 17, and sends
    // the sub-mode. Sketch wants 14 anyway, so its mode call is enough.
    const Case cases[] = {
        // A sub-mode alone switches on, and off to the default sub-mode when current.
        {K::SketchArc, 1, 2, {"setSubMode 14"}},
        {K::SketchArc, 1, 14, {"setSubMode 2"}},
        {K::ExtrudeSubtract, 2, 17, {"setSubMode 19"}},
        // A mode alone switches to itself, or back to the default tool when current.
        {K::Hollow, 7, 14, {"setInputModeAndSubMode 0 14"}},
        {K::Hollow, 2, 17, {"setInputModeAndSubMode 7 14"}},
        {K::Confirm, 0, 14, {"setInputModeAndSubMode 0 14"}},
        {K::SketchExit, 1, 4, {"setInputModeAndSubMode 0 14"}},
        // Both: the mode first, then the sub-mode when the report differs; never off.
        {K::Extrude, 0, 14, {"setInputModeAndSubMode 2 14", "setSubMode 17"}},
        {K::Extrude, 2, 17, {}},
        {K::Extrude, 2, 19, {"setSubMode 17"}},
        {K::TransformRotate, 6, 22, {"setSubMode 23"}},
        {K::Sketch, 0, 14, {"setInputModeAndSubMode 1 14"}},
        // Action rows do nothing here.
        {K::Undo, 2, 17, {}},
        {K::ViewDefault, 0, 14, {}},
        {K::CloseProject, 0, 14, {}},
    };
    // With a project open, a wrongly executed CloseProject row would show: it would call the
    // engine and raise the picker, which the last line of the test checks.
    openProject();
    for (auto const& c : cases) {
        at(c.mode, c.subMode);
        ZPCommand::command(c.key).execute(control);
        EXPECT_EQ(engine.calls, c.calls) << commandKeyName(c.key).toStdString() << " from " << c.mode << "/"
                                         << c.subMode;
    }
    EXPECT_FALSE(control.isProjectPickerPresented());
}

TEST_F(CommandTableTest, ExecuteTwiceSwitchesASubModeOnAndOff) {
    at(1, 14);
    const ZPCommand arc = ZPCommand::command(K::SketchArc);
    arc.execute(control);
    arc.execute(control);
    // Each press reads the sub-mode the engine reported after the one before: 14 turns into 2, 2
    // into 14 and 14 into 2 again. Without that report the calls would not alternate.
    arc.execute(control);
    EXPECT_EQ(engine.calls, (Calls{"setSubMode 2", "setSubMode 14", "setSubMode 2"}));
}

TEST_F(CommandTableTest, ExtrudeAsksForItsSubModeOnlyWhenTheToolDidNotStartWithIt) {
    // An engine whose extrude tool starts with the automatic boolean itself.
    struct StartsAutomatic : ReportingEngine {
        void setInputModeAndSubMode(zp::InputMode mode, zp::InputSubmode subMode) override {
            // Replaces the requested sub-mode before the base class records and reports it, so the
            // log shows the value the tool started with, not the one the command asked for.
            ReportingEngine::setInputModeAndSubMode(mode, mode == 2 ? 17 : subMode);
        }
    } starting;
    ZephanControl other{starting};
    // The fixture links only its own pair, so this engine needs its own link before it can report
    // to the second control.
    starting.control = &other;
    other.setMode(0);
    starting.clear();
    ZPCommand::command(K::Extrude).execute(other);
    // The command asked for 14, but the report already says 17, the value the row wants. No
    // setSubMode follows.
    EXPECT_EQ(starting.calls, Calls{"setInputModeAndSubMode 2 17"});
}

TEST_F(CommandTableTest, ASwitchTheEngineDefersGetsNoSubModeForTheOldTool) {
    // An engine whose current tool is unfinished: it commits and switches a turn later.
    zp::test::RecordingEngineCalls deferring;
    ZephanControl other{deferring};
    other.setMode(1);
    other.setSubMode(4);
    deferring.clear();
    ZPCommand::command(K::TransformMove).execute(other);
    // The row wants sub-mode 22, but the reported mode is still 1 and not 6. Sending 22 now would
    // apply it to the tool that is about to be left, so only the mode call may appear.
    EXPECT_EQ(deferring.calls, Calls{"setInputModeAndSubMode 6 14"});
}

TEST_F(CommandTableTest, IsActiveFollowsTheReportedModeAndSubMode) {
    struct Case {
        K key;
        int mode, subMode;
        bool active;
    };
    // Only the values a row has are compared. ExtrudeSubtract has no mode and so is active at 9/19
    // too; Hollow has no sub-mode and is active at 7/3. A row with neither, like Undo, is inactive
    // even at 0/0, so absent values must not be read as zero.
    const Case cases[] = {
        {K::TransformMove, 6, 22, true},  {K::TransformMove, 6, 23, false}, {K::TransformMove, 2, 22, false},
        {K::ExtrudeSubtract, 2, 19, true}, {K::ExtrudeSubtract, 9, 19, true}, {K::ExtrudeSubtract, 2, 17, false},
        {K::Hollow, 7, 14, true},          {K::Hollow, 7, 3, true},           {K::Hollow, 0, 14, false},
        {K::Confirm, 0, 14, true},         {K::Feedback, 0, 14, false},       {K::Undo, 0, 0, false},
        {K::SketchArc, 1, 2, true},        {K::SketchArc, 1, 14, false},
    };
    for (auto const& c : cases) {
        at(c.mode, c.subMode);
        EXPECT_EQ(ZPCommand::command(c.key).isActive(control), c.active)
            << commandKeyName(c.key).toStdString() << " at " << c.mode << "/" << c.subMode;
    }
}

TEST_F(CommandTableTest, ActionsReachTheEngine) {
    const std::pair<K, Calls> cases[] = {
        {K::Undo, {"undo"}},
        {K::Redo, {"redo"}},
        {K::ViewZoomToFit, {"zoomToFit"}},
        {K::SketchTrash, {"keyPress 1 4"}},  // the delete key, in the current sub-mode
        {K::SketchNormalSketch, {"setViewNormalToSketch"}},
        {K::ViewNormalToSketch, {"setViewNormalToSketch"}},
    };
    openProject();
    for (auto const& [key, calls] : cases) {
        // Mode 1 with sub-mode 4 is the state the delete key reports, which is where the 4 in its
        // expected call comes from. Repeating the call for each case also empties the record of
        // the previous action.
        at(1, 4);
        auto const row = ZPCommand::command(key);
        // The action is called directly, because execute ignores rows that have one.
        row.action(control);
        EXPECT_EQ(engine.calls, calls) << commandKeyName(key).toStdString();
    }
}

TEST_F(CommandTableTest, ViewActionsTurnTheCameraAsItsOwnOperationsDo) {
    struct Case {
        K key;
        // Lambdas without captures convert to this plain function pointer, so the table can hold
        // one camera call per key.
        void (*direct)(ViewParameters&);
    };
    const Case cases[] = {
        {K::ViewDefault, [](ViewParameters& v) { v.setDefaultView(true); }},
        {K::ViewToFront, [](ViewParameters& v) { v.rotateToFrontView(); }},
        {K::ViewToBack, [](ViewParameters& v) { v.rotateToBackView(); }},
        {K::ViewToTop, [](ViewParameters& v) { v.rotateToTopView(); }},
        {K::ViewToBottom, [](ViewParameters& v) { v.rotateToBottomView(); }},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(commandKeyName(c.key).toStdString());
        zp::test::RecordingEngineCalls byCommand, direct;
        // Two separate pairs of control and engine: one camera is turned by the command, the other
        // by the direct call, and what each engine received last is compared.
        ZephanControl commanded{byCommand}, reference{direct};
        // Start both from a turned camera so that each preset changes something.
        for (auto* v : {&commanded.viewParameters(), &reference.viewParameters()}) v->rotateToBackView();
        byCommand.clear();
        ZPCommand::command(c.key).action(commanded);
        c.direct(reference.viewParameters());
        // Without a matrix sent by the command itself, the comparison below might only match
        // leftovers from the setup.
        ASSERT_TRUE(byCommand.called("setProjectionViewModelMatrix"));
        // Compared byte for byte, without tolerance: both sides start from the same camera and are
        // meant to run the same operation, so rounding can't differ either.
        EXPECT_EQ(std::memcmp(&byCommand.lastView, &direct.lastView, sizeof(zp::float4x4)), 0);
        EXPECT_EQ(std::memcmp(&byCommand.lastProjection, &direct.lastProjection, sizeof(zp::float4x4)), 0);
        EXPECT_EQ(commanded.viewParameters().perspective, reference.viewParameters().perspective);
    }
    // Top is an orthographic view.
    zp::test::RecordingEngineCalls plain;
    ZephanControl c{plain};
    // Perspective is switched on first, so that finding it off afterwards is the work of the
    // action.
    c.viewParameters().switchToPerspective();
    ZPCommand::command(K::ViewToTop).action(c);
    EXPECT_FALSE(c.viewParameters().perspective);
}

TEST_F(CommandTableTest, ActionsRaiseTheirWindowFlags) {
    struct Case {
        K key;
        // A pointer to the getter lets each case name the flag its action should raise.
        bool (ZephanControl::*flag)() const;
    };
    const Case cases[] = {
        {K::Import, &ZephanControl::isPresentingImporting},
        {K::Export, &ZephanControl::isPresentingExporting},
        {K::Feedback, &ZephanControl::isPresentingFeedback},
        {K::VideoTutorial, &ZephanControl::isPresentingVideoTutorials},
        {K::GettingStarted, &ZephanControl::isPresentingVideoTutorials},
    };
    openProject();
    for (auto const& c : cases) {
        // Two of the cases share the tutorials flag. With one control for all of them, the flag
        // would already be up for the second and the check before the action would fail.
        ZephanControl fresh{engine};
        // Export is ignored while the picker is presented, so its case needs an open project.
        fresh.setIsProjectPickerPresented(false);
        EXPECT_FALSE((fresh.*c.flag)());
        ZPCommand::command(c.key).action(fresh);
        EXPECT_TRUE((fresh.*c.flag)()) << commandKeyName(c.key).toStdString();
    }
    // This command has no flag; it announces itself once through a signal, which the spy counts.
    QSignalSpy whatIsNew(&control, &ZephanControl::whatIsNewRequested);
    ZPCommand::command(K::WhatIsNew).action(control);
    EXPECT_EQ(whatIsNew.size(), 1);
}

TEST_F(CommandTableTest, ExportAndCloseWaitForAnOpenProjectImportDoesNot) {
    std::vector<std::string> log;
    QObject::connect(&control, &ZephanControl::saveScreenshotRequested,
                     [&](QString const& path) { log.push_back("screenshot " + path.toStdString()); });
    // Both signals write to one list, which turns the order of screenshot and browser into
    // something the test can compare.
    QObject::connect(&control, &ZephanControl::isProjectPickerPresentedChanged, [&] { log.push_back("browser"); });

    // A new control starts without an open project, which the first half of the test needs.
    ASSERT_TRUE(control.isProjectPickerPresented());
    ZPCommand::command(K::Export).action(control);
    ZPCommand::command(K::CloseProject).action(control);
    EXPECT_FALSE(control.isPresentingExporting());
    EXPECT_TRUE(engine.calls.empty());
    EXPECT_TRUE(log.empty());
    ZPCommand::command(K::Import).action(control);
    EXPECT_TRUE(control.isPresentingImporting());

    openProject();
    // Opening the project changed the picker state and so logged a "browser" entry that doesn't
    // belong to closing.
    log.clear();
    // Qt calls slots in the order they were connected, so this entry follows the screenshot's. It
    // notes how many calls the engine had received by then; 0 means that closeProject had not been
    // sent yet.
    QObject::connect(&control, &ZephanControl::saveScreenshotRequested,
                     [&] { log.push_back("engine calls so far " + std::to_string(engine.calls.size())); });
    ZPCommand::command(K::CloseProject).action(control);
    // The thumbnail is written before the engine closes the project; the browser comes last.
    EXPECT_EQ(log, (Calls{"screenshot /tmp/project/thumbnail.png", "engine calls so far 0", "browser"}));
    EXPECT_EQ(engine.calls, Calls{"closeProject"});
    EXPECT_TRUE(control.isProjectPickerPresented());
}

TEST(CommandTable, RowsCompareWithoutImageAndAction) {
    const ZPCommand row = ZPCommand::command(K::Extrude);
    // Starts from an exact copy, so the two replaced fields are the only possible difference
    // between the rows.
    ZPCommand other = row;
    other.image = CommandImage{CommandImage::Kind::symbol, "other"};
    other.action = [](ZephanControl&) {};
    EXPECT_EQ(other, row);
    // Equal rows must have equal hashes, or hashed containers would fail to find them. Both the Qt
    // and the standard hash therefore have to leave out the same two fields as the comparison.
    EXPECT_EQ(qHash(other), qHash(row));
    EXPECT_EQ(std::hash<ZPCommand>{}(other), std::hash<ZPCommand>{}(row));

    // The same name, one with a shortcut: apart.
    EXPECT_NE(ZPCommand::command(K::SketchNormalSketch), ZPCommand::command(K::ViewNormalToSketch));
    // An absent mode is not mode 0.
    ZPCommand withoutMode = ZPCommand::command(K::Confirm);
    // Confirm's mode is 0, so a comparison or hash that read an absent mode as 0 would take the
    // two rows for the same.
    withoutMode.inputMode.reset();
    EXPECT_NE(withoutMode, ZPCommand::command(K::Confirm));
    EXPECT_NE(qHash(withoutMode), qHash(ZPCommand::command(K::Confirm)));
    ZPCommand otherSubMode = row;
    // Extrude's own sub-mode is 17; changing that one value is enough to set the rows apart.
    otherSubMode.inputSubMode = 18;
    EXPECT_NE(otherSubMode, row);
}

}  // namespace
