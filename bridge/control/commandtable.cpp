// The rows of the command table, the actions they run and the toggle rules of
// the toolbar buttons.
#include "bridge/control/commandtable.h"

#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QHash>
#include <QtGlobal>

#include <array>
#include <utility>

namespace {

using Localization::textKey;

// Indexed by the enum's value, so the order must follow ZPCommandKey exactly: Confirm is 0, Undo
// 1, Redo 2. A name out of place would make commandKeyName, commandKeyFromString and the key's
// hash speak of another command. The compiler rejects too many entries, but a missing one leaves a
// null pointer at the end.
constexpr std::array<const char*, commandKeyCount> kKeyNames = {
    "Confirm", "Undo", "Redo", "Import", "Export", "Sketch", "Extrude", "Revolve", "MoveFace", "Hollow",
    "BodyBoolean", "TaperFace", "AlignFace", "Swept", "SplitBody", "Loft", "ViewDefault", "ViewToFront",
    "ViewToBack", "ViewToTop", "ViewToBottom", "ViewZoomToFit", "SketchExit", "SketchSegment", "SketchArc",
    "SketchRectangle", "SketchCircle", "SketchNurbsPoints", "SketchNurbsCtrl", "SketchEllipse", "SketchTrash",
    "SketchProject", "SketchTrim", "SketchTranslate", "SketchRotate", "SketchNormalSketch", "SketchOffset",
    "ExtrudeAuto", "ExtrudeUnite", "ExtrudeSubtract", "ExtrudeIntersect", "ExtrudeNewBody", "TransformMove",
    "TransformUniformScale", "TransformRotate", "TransformNonUniformScale", "TransformMirror", "NewProject",
    "OffsetPlane", "RotatePlane", "PlaneAtAngle", "CloseProject", "Appearance", "Mirror", "DeleteFace",
    "Translate2d", "Rotate2d", "UniformScale", "Fillet", "Chamfer", "Feedback", "WhatIsNew", "ConvertMeshToBody",
    "ProjectOnPlane", "ViewNormalToSketch", "VideoTutorial", "GettingStarted",
};

// The sub-mode that execute falls back to when a tool is switched off, and the one set together
// with every mode change.
constexpr zp::InputSubmode kDefaultSubMode = zp::input_submode::Default;

// --- actions -----------------------------------------------------------------------------

void undo(ZephanControl& c) { c.engine().undo(); }
void redo(ZephanControl& c) { c.engine().redo(); }
void importFile(ZephanControl& c) { c.setIsPresentingImporting(true); }
void exportFile(ZephanControl& c) {
    // The request is dropped while the project picker is up; importFile has no such condition.
    if (!c.isProjectPickerPresented()) c.setIsPresentingExporting(true);
}
void defaultView(ZephanControl& c) { c.viewParameters().setDefaultView(true); }
void frontView(ZephanControl& c) { c.viewParameters().rotateToFrontView(); }
void backView(ZephanControl& c) { c.viewParameters().rotateToBackView(); }
void topView(ZephanControl& c) { c.viewParameters().rotateToTopView(); }
void bottomView(ZephanControl& c) { c.viewParameters().rotateToBottomView(); }
void zoomToFit(ZephanControl& c) { c.engine().zoomToFit(); }
// As if the delete key had been pressed in the 3D view.
void deleteKey(ZephanControl& c) { c.engine().keyPress(zp::InputKey::Delete, c.subMode()); }
// Shared by two rows, SketchNormalSketch without a shortcut and ViewNormalToSketch with one, so
// both commands stay the same in effect.
void viewNormalToSketch(ZephanControl& c) { c.engine().setViewNormalToSketch(); }
void newProject(ZephanControl& c) { c.newProject(); }
// Does nothing while the browser is shown (no project is open).
void closeProject(ZephanControl& c) { c.closeCurrentProject(); }
void feedback(ZephanControl& c) { c.setIsPresentingFeedback(true); }
void whatIsNew(ZephanControl& c) { emit c.whatIsNewRequested(); }
void tutorials(ZephanControl& c) { c.setIsPresentingVideoTutorials(true); }
void gettingStarted(ZephanControl& c) { c.showGettingStarted(); }

// --- rows --------------------------------------------------------------------------------

using K = ZPCommandKey;
using Kind = CommandImage::Kind;
namespace mod = command_modifier;
namespace mode = zp::input_mode;

// One row as plain literals, so that kRows can be written as data; rowOf turns it into the
// ZPCommand that callers see.
struct RowSource {
    K key;
    char shortcut;  // 0: none
    // Read only when shortcut is set; a row without a key ends up with no modifiers whatever
    // stands here.
    Qt::KeyboardModifiers modifiers;
    const char* tooltip;  // English key
    Kind imageKind;
    const char* image;  // nullptr: none
    // Which of the two optionals are set decides how execute and isActive treat the row: mode
    // alone, sub-mode alone, both, or neither for an action row.
    std::optional<zp::InputMode> inputMode;
    std::optional<zp::InputSubmode> inputSubMode;
    void (*action)(ZephanControl&);
};

constexpr auto none = std::nullopt;
constexpr Kind asset = Kind::asset, symbol = Kind::symbol;
const Qt::KeyboardModifiers bare = mod::none;
const Qt::KeyboardModifiers cmd = mod::command;

// The order of rows is free, because table() files each one under its key, but a key may appear
// only once: a later row would replace the earlier. Letters may repeat if the modifiers differ, as
// with R for TransformRotate and Ctrl+R for Revolve. Rows with a sub-mode alone apply in whatever
// mode is current: Extrude and Revolve both start with 17, so ExtrudeAuto, which names just 17,
// shows as active after either.
const RowSource kRows[] = {
    {K::Confirm, 0, bare, textKey("Done"), asset, "main-confirm", mode::Default, none, nullptr},
    {K::Undo, 'Z', cmd, textKey("Undo"), symbol, "arrow.uturn.backward.circle", none, none, undo},
    {K::Redo, 'Z', cmd | mod::shift, textKey("Redo"), symbol, "arrow.uturn.forward.circle", none, none, redo},
    {K::Import, 'I', cmd | mod::option, textKey("Import"), symbol, "square.and.arrow.down", none, none, importFile},
    {K::Export, 'E', cmd | mod::option, textKey("Export"), symbol, "square.and.arrow.up", none, none, exportFile},
    {K::Sketch, 'S', bare, textKey("Create Sketch"), asset, "main-sketch", mode::Sketch, 14, nullptr},
    {K::Extrude, 'E', bare, textKey("Extrude"), asset, "modelling-extrude", mode::Extrude, 17, nullptr},
    {K::Revolve, 'R', cmd, textKey("Revolve"), asset, "modelling-revolve", mode::Revolve, 17, nullptr},
    {K::MoveFace, 0, bare, textKey("Move Face"), asset, "transform-move-face", mode::MoveFace, none, nullptr},
    {K::Hollow, 0, bare, textKey("Hollow"), asset, "modelling-hollow", mode::Hollow, none, nullptr},
    {K::BodyBoolean, 0, bare, textKey("Combine"), asset, "modelling-combine-bodies", mode::BodyBoolean, 18, nullptr},
    {K::TaperFace, 0, bare, textKey("Taper Face"), asset, "modelling-tapper-face", mode::TaperFace, none, nullptr},
    {K::AlignFace, 0, bare, textKey("Align"), asset, "transform-align", mode::AlignFace, none, nullptr},
    {K::SplitBody, 0, bare, textKey("Split Bodies"), asset, "modelling-split-bodies", mode::SplitBody, none, nullptr},
    {K::ViewDefault, '1', cmd, textKey("Default View"), asset, nullptr, none, none, defaultView},
    {K::ViewToFront, '2', cmd, textKey("Rotate To Front View"), asset, nullptr, none, none, frontView},
    {K::ViewToBack, '3', cmd, textKey("Rotate To Back View"), asset, nullptr, none, none, backView},
    {K::ViewToTop, '4', cmd, textKey("Rotate To Top View"), asset, nullptr, none, none, topView},
    {K::ViewToBottom, '5', cmd, textKey("Rotate To Bottom View"), asset, nullptr, none, none, bottomView},
    {K::ViewZoomToFit, '7', cmd, textKey("Zoom To Fit Content"), symbol,
     "arrowtriangle.right.and.line.vertical.and.arrowtriangle.left", none, none, zoomToFit},
    {K::SketchExit, 0, bare, textKey("Exit Sketch"), symbol, "xmark.circle", mode::Default, none, nullptr},
    {K::SketchSegment, 0, bare, textKey("Line"), asset, "sketch-line", none, 1, nullptr},
    {K::SketchArc, 0, bare, textKey("Arc"), asset, "sketch-arc", none, 2, nullptr},
    {K::SketchRectangle, 0, bare, textKey("Rectangle"), asset, "sketch-rect", none, 4, nullptr},
    {K::SketchCircle, 0, bare, textKey("Circle"), asset, "sketch-circle", none, 3, nullptr},
    {K::SketchNurbsPoints, 0, bare, textKey("Curve Fit Points"), asset, "sketch-spline", none, 5, nullptr},
    {K::SketchNurbsCtrl, 0, bare, textKey("Curve Control Points"), asset, "sketch-ctrl-spline", none, 6, nullptr},
    {K::SketchEllipse, 0, bare, textKey("Ellipse"), asset, "sketch-ellipse", none, 7, nullptr},
    {K::SketchTrash, 0, bare, textKey("Delete"), asset, "sketch-delete", none, none, deleteKey},
    {K::SketchTrim, 0, bare, textKey("Trim"), asset, "sketch-trim", none, 9, nullptr},
    {K::SketchTranslate, 0, bare, textKey("Translate"), asset, "sketch-translate", none, 10, nullptr},
    {K::SketchRotate, 0, bare, textKey("Rotate"), asset, "sketch-rotate", none, 11, nullptr},
    {K::SketchNormalSketch, 0, bare, textKey("View Normal To Sketch"), asset, "sketch-normaltoworkplane", none, none,
     viewNormalToSketch},
    {K::SketchOffset, 0, bare, textKey("Offset"), asset, "sketch-offset", none, 13, nullptr},
    {K::ExtrudeAuto, 0, bare, textKey("Automatic"), asset, "boolean-auto", none, 17, nullptr},
    {K::ExtrudeUnite, 0, bare, textKey("Unite"), asset, "boolean-unite", none, 18, nullptr},
    {K::ExtrudeSubtract, 0, bare, textKey("Subtract"), asset, "boolean-subtract", none, 19, nullptr},
    {K::ExtrudeIntersect, 0, bare, textKey("Intersect"), asset, "boolean-intersect", none, 20, nullptr},
    {K::ExtrudeNewBody, 0, bare, textKey("New Body"), asset, "booliean-create-body", none, 21, nullptr},
    {K::TransformMove, 'M', bare, textKey("Move"), asset, "transform-move", mode::Transform, 22, nullptr},
    {K::TransformUniformScale, 'U', bare, textKey("Scale"), asset, "transform-scale", mode::Transform, 26, nullptr},
    {K::TransformRotate, 'R', bare, textKey("Rotate"), asset, "transform-rotate", mode::Transform, 23, nullptr},
    {K::NewProject, 'N', cmd, textKey("New Project"), symbol, "plus.square", none, none, newProject},
    {K::OffsetPlane, 0, bare, textKey("Offset Plane"), asset, "construction-offset-plane", mode::OffsetPlane, none,
     nullptr},
    {K::RotatePlane, 0, bare, textKey("Rotate Plane"), asset, "construction-rotate-plane", mode::RotatePlane, none,
     nullptr},
    {K::PlaneAtAngle, 0, bare, textKey("Plane At Angle"), asset, "construction-plane-at-angle", mode::PlaneAtAngle,
     none, nullptr},
    {K::CloseProject, 'W', cmd, textKey("Close Project"), symbol, "chevron.backward", none, none, closeProject},
    {K::Appearance, 'A', cmd, textKey("Appearance"), asset, "main-appearance", mode::Appearance, none, nullptr},
    {K::Mirror, 0, bare, textKey("Mirror"), asset, "transform-mirror", mode::Mirror, none, nullptr},
    {K::DeleteFace, 0, bare, textKey("Delete Face"), asset, "modelling-delete-face", mode::DeleteFace, none, nullptr},
    {K::Fillet, 'F', bare, textKey("Fillet"), asset, "modelling-fillet", mode::Fillet, none, nullptr},
    {K::Chamfer, 0, bare, textKey("Chamfer"), asset, "modelling-chamfer", mode::Chamfer, none, nullptr},
    {K::Feedback, 0, bare, textKey("Send Feedback"), symbol, "bubble.and.pencil", none, none, feedback},
    {K::WhatIsNew, 0, bare, textKey("What's New In Morvel"), symbol, "list.bullet.rectangle", none, none, whatIsNew},
    {K::ConvertMeshToBody, 0, bare, textKey("Convert Mesh To Body"), asset, "modelling-convert-mesh",
     mode::ConvertMeshToBody, none, nullptr},
    {K::ProjectOnPlane, 0, bare, textKey("Project On Plane"), asset, "construction-project-on-plane",
     mode::ProjectOnPlane, none, nullptr},
    {K::ViewNormalToSketch, 'S', cmd, textKey("View Normal To Sketch"), asset, "sketch-normaltoworkplane", none, none,
     viewNormalToSketch},
    {K::VideoTutorial, 0, bare, textKey("Tutorials"), asset, "video-tutorial", none, none, tutorials},
    {K::GettingStarted, 0, bare, textKey("Getting Started with Morvel"), asset, nullptr, none, none, gettingStarted},
};

// Called once per row while the table is built. The tooltip is translated here and stored as text,
// so a language loaded after the first lookup would not reach it.
ZPCommand rowOf(const RowSource& source) {
    ZPCommand row;
    // Zero means no shortcut: key then stays absent, and shortcut() tests that to return an empty
    // sequence.
    if (source.shortcut) {
        row.key = KeyEquivalent::of(QChar::fromLatin1(source.shortcut));
        row.modifiers = source.modifiers;
    }
    row.tooltip = QString::fromStdString(Localization::localized(source.tooltip));
    // Rows such as ViewDefault and GettingStarted name no image; their optional stays empty
    // instead of holding an image with an empty name.
    if (source.image) row.image = CommandImage{source.imageKind, QString::fromLatin1(source.image)};
    row.inputMode = source.inputMode;
    row.inputSubMode = source.inputSubMode;
    // Mode rows leave the std::function empty, so a holder can test it before calling; calling an
    // empty one throws.
    if (source.action) row.action = source.action;
    return row;
}

using Table = std::array<std::optional<ZPCommand>, commandKeyCount>;

// Built once, with the language loaded at start-up; a function-local static is
// safe against concurrent first calls.
const Table& table() {
    static const Table rows = [] {
        Table built;
        // The key's enum value is the slot, so Redo lands in slot 2 wherever its row stands. Slots
        // that no row fills stay nullopt, which is what hasRow and command look for.
        for (auto const& source : kRows) built[size_t(source.key)] = rowOf(source);
        return built;
    }();
    return rows;
}

// Named keys are mapped first, and anything else goes by its character. Qt's codes for letters and
// digits equal the upper-case character codes, so 'z' becomes 0x5A, which is Qt::Key_Z, and '1'
// stays 0x31, which is Qt::Key_1. Without toUpper a lower-case letter would give a code that is
// not that letter's key.
int qtKeyOf(const KeyEquivalent& key) {
    switch (key.special) {
    case KeyEquivalent::Special::escape: return Qt::Key_Escape;
    case KeyEquivalent::Special::deleteBackward: return Qt::Key_Backspace;
    case KeyEquivalent::Special::returnKey: return Qt::Key_Return;
    case KeyEquivalent::Special::tab: return Qt::Key_Tab;
    case KeyEquivalent::Special::none: break;
    }
    return key.character == u' ' ? int(Qt::Key_Space) : int(key.character.toUpper().unicode());
}

}  // namespace

// The key must be one of the enum's values; the array is indexed without a range check.
QString commandKeyName(ZPCommandKey key) { return QString::fromLatin1(kKeyNames[size_t(key)]); }

std::optional<ZPCommandKey> commandKeyFromString(QStringView name) {
    // The position in kKeyNames is the enum value, so the index converts straight to the key:
    // "Redo" is found at 2. A key is returned even if it has no row, so a caller going on to
    // ZPCommand::command should ask hasRow first.
    for (size_t i = 0; i < kKeyNames.size(); ++i)
        if (name == QLatin1StringView(kKeyNames[i])) return ZPCommandKey(i);
    return std::nullopt;
}

size_t qHash(ZPCommandKey key, size_t seed) noexcept { return qHash(commandKeyName(key), seed); }

ZPCommand ZPCommand::command(ZPCommandKey key) {
    auto const& row = table()[size_t(key)];
    // qFatal ends the program, so the dereference below is reached only with a row present.
    if (!row) qFatal("ZPCommands not found %s", kKeyNames[size_t(key)]);
    return *row;
}

// May itself be the first lookup and so build the table; the language has to be loaded before this
// too.
bool ZPCommand::hasRow(ZPCommandKey key) { return table()[size_t(key)].has_value(); }

QKeySequence ZPCommand::shortcut() const {
    if (!key) return {};
    // Joins modifiers and key into a single chord: the Redo row, 'Z' with Ctrl and Shift, gives
    // Ctrl+Shift+Z.
    return QKeySequence(QKeyCombination(modifiers, Qt::Key(qtKeyOf(*key))));
}

// The text follows the platform's notation. It also feeds operator== and qHash, where it stands in
// for the modifiers, so neither result is fit to be stored and compared on another platform.
QString ZPCommand::shortcutDescription() const { return shortcut().toString(QKeySequence::NativeText); }

bool ZPCommand::isActive(const ZephanControl& control) const {
    // Both must match, which keeps rows that share a mode apart: Move (22) and Rotate (23) are
    // both Transform, and just the one whose sub-mode is current counts as active.
    if (inputMode && inputSubMode) return control.mode() == *inputMode && control.subMode() == *inputSubMode;
    // A row with a mode alone is active in every sub-mode of that mode.
    if (inputMode) return control.mode() == *inputMode;
    if (inputSubMode) return control.subMode() == *inputSubMode;
    return false;
}

void ZPCommand::execute(ZephanControl& control) const {
    EngineCalls& engine = control.engine();
    // Comes before any switch, while the old mode and sub-mode are still current. Action rows skip
    // it and then return below without effect.
    if (inputMode || inputSubMode) control.takeTypedValue();
    if (!inputMode) {
        // A second press goes back to the default: SketchArc sets 2, or the default sub-mode if 2
        // is already current. The mode is left as it is.
        if (inputSubMode) engine.setSubMode(control.subMode() == *inputSubMode ? kDefaultSubMode : *inputSubMode);
        return;
    }
    if (!inputSubMode) {
        // Switching off means going to the Default mode. Confirm and SketchExit name Default
        // themselves, so for them both branches make the same call and they work as plain exits,
        // not as toggles.
        if (control.mode() == *inputMode)
            engine.setInputModeAndSubMode(zp::input_mode::Default, kDefaultSubMode);
        else
            engine.setInputModeAndSubMode(*inputMode, kDefaultSubMode);
        return;
    }
    // Rows with both a mode and a sub-mode are not switched off by a second press: when both are
    // current, neither call is made. Pressing Rotate (23) while Move (22) is on keeps the
    // Transform mode and changes just the sub-mode. Coming from another mode, the mode is set
    // first with the default sub-mode, then the row's own sub-mode follows.
    if (control.mode() != *inputMode) engine.setInputModeAndSubMode(*inputMode, kDefaultSubMode);
    // The engine reports a switch made at once before its call returns. A switch it put
    // off (the old tool still commits) leaves the old mode: the sub-mode is not the old tool's.
    if (control.mode() == *inputMode && control.subMode() != *inputSubMode) engine.setSubMode(*inputSubMode);
}

bool ZPCommand::operator==(const ZPCommand& other) const {
    // Modifiers are compared through the shortcut text, which is how Undo and Redo, both on Z,
    // differ there. Any field added here or removed must be treated alike in qHash below.
    return key == other.key && shortcutDescription() == other.shortcutDescription() && tooltip == other.tooltip &&
           inputMode == other.inputMode && inputSubMode == other.inputSubMode;
}

namespace {

// Folds one more value into the running hash. The shifted seed makes the result depend on order,
// so the same values in different fields hash differently. Starting from 0 the shifts add nothing,
// and the result is the value's hash plus the constant.
template <typename T>
size_t combine(size_t seed, const T& value) {
    return seed ^ (qHash(value) + 0x9e3779b9u + (seed << 6) + (seed >> 2));
}

// An absent value hashes apart from every present one.
size_t combineKey(size_t seed, const std::optional<KeyEquivalent>& key) {
    // Presence goes in before the value, so a missing key still changes the seed.
    seed = combine(seed, key.has_value());
    return key ? combine(combine(seed, int(key->special)), key->character.unicode()) : seed;
}

// Serves mode and sub-mode alike. A mode of 17 without sub-mode feeds in true, 17, false, while a
// sub-mode of 17 without mode feeds in false, true, 17, so the two are mixed as different
// sequences.
size_t combineMode(size_t seed, const std::optional<int32_t>& mode) {
    seed = combine(seed, mode.has_value());
    return mode ? combine(seed, *mode) : seed;
}

}  // namespace

// Uses the same fields as operator==, since equal commands must hash equally or lookups in hash
// containers would miss them. Image and action stay out of both; a std::function could not be
// compared with another anyway.
size_t qHash(const ZPCommand& command, size_t seed) noexcept {
    seed = combineKey(seed, command.key);
    seed = combine(seed, command.shortcutDescription());
    seed = combine(seed, command.tooltip);
    seed = combineMode(seed, command.inputMode);
    return combineMode(seed, command.inputSubMode);
}
