// The command table: every modelling, view and project command of the menus,
// toolbars and bars, with its shortcut, name and image, and what it does (switch
// the engine's tool, switch its sub-mode, or run an action on the controller).
// Built once at the first lookup; read-only afterwards. Main thread only.
#pragma once

#include "bridge/control/keyequivalent.h"
#include "engine/inputmode.h"

#include <QHashFunctions>
#include <QKeySequence>
#include <QString>
#include <QStringView>

#include <cstddef>
#include <functional>
#include <optional>

class ZephanControl;

// Every command the interface may name; eight of them have no row in the table.
enum class ZPCommandKey {
    Confirm, Undo, Redo, Import, Export, Sketch, Extrude, Revolve, MoveFace, Hollow, BodyBoolean, TaperFace,
    AlignFace, Swept, SplitBody, Loft, ViewDefault, ViewToFront, ViewToBack, ViewToTop, ViewToBottom,
    ViewZoomToFit, SketchExit, SketchSegment, SketchArc, SketchRectangle, SketchCircle, SketchNurbsPoints,
    SketchNurbsCtrl, SketchEllipse, SketchTrash, SketchProject, SketchTrim, SketchTranslate, SketchRotate,
    SketchNormalSketch, SketchOffset, ExtrudeAuto, ExtrudeUnite, ExtrudeSubtract, ExtrudeIntersect,
    ExtrudeNewBody, TransformMove, TransformUniformScale, TransformRotate, TransformNonUniformScale,
    TransformMirror, NewProject, OffsetPlane, RotatePlane, PlaneAtAngle, CloseProject, Appearance, Mirror,
    DeleteFace, Translate2d, Rotate2d, UniformScale, Fillet, Chamfer, Feedback, WhatIsNew, ConvertMeshToBody,
    ProjectOnPlane, ViewNormalToSketch, VideoTutorial, GettingStarted,
};

inline constexpr int commandKeyCount = int(ZPCommandKey::GettingStarted) + 1;

// The key's own name ("Undo"), its raw value.
QString commandKeyName(ZPCommandKey key);
// The key of exactly that name (case counts); none for any other text.
std::optional<ZPCommandKey> commandKeyFromString(QStringView name);
// A key hashes as its name.
size_t qHash(ZPCommandKey key, size_t seed = 0) noexcept;

// Shortcut modifiers as the keyboard names them here: the command key is Ctrl, the
// option key Alt, the control key Meta.
namespace command_modifier {
inline constexpr Qt::KeyboardModifiers none = Qt::NoModifier;
inline constexpr Qt::KeyboardModifier command = Qt::ControlModifier, option = Qt::AltModifier,
                                      shift = Qt::ShiftModifier, control = Qt::MetaModifier;
}  // namespace command_modifier

// A command's picture: an image of our resources, or a symbol of the symbol set, by name.
struct CommandImage {
    enum class Kind { asset, symbol };
    Kind kind = Kind::asset;
    QString name;
    bool operator==(const CommandImage&) const = default;
};

struct ZPCommand {
    using Action = std::function<void(ZephanControl&)>;

    // The shortcut's key, absent when the command has none; letters upper case.
    std::optional<KeyEquivalent> key;
    // The shortcut's modifiers; none for a bare key or no key.
    Qt::KeyboardModifiers modifiers;
    // The command's name as shown, already translated: tooltip, menu title, accessible name.
    QString tooltip;
    std::optional<CommandImage> image;
    std::optional<zp::InputMode> inputMode;
    std::optional<zp::InputSubmode> inputSubMode;
    // Run instead of a mode switch; never beside a mode or sub-mode.
    Action action;

    // A copy of the key's row. A key without row stops the program: every caller
    // names a fixed key that has one.
    static ZPCommand command(ZPCommandKey key);
    // Whether the key has a row (eight keys have none).
    static bool hasRow(ZPCommandKey key);

    // The shortcut as the menus and the window match it; empty without a key.
    QKeySequence shortcut() const;
    // The shortcut as display text, in this keyboard's words ("Ctrl+Shift+Z"); empty without a key.
    QString shortcutDescription() const;
    // Whether the command's tool is the controller's current one; action rows never are.
    bool isActive(const ZephanControl& control) const;
    // The toolbar's toggle: switches the command's mode or sub-mode on, or back off
    // when it is current. Action rows do nothing here: their holders run the action.
    void execute(ZephanControl& control) const;

    // Equal when key, shortcut text, tooltip, mode and sub-mode are; image and action take no part.
    bool operator==(const ZPCommand& other) const;
};

size_t qHash(const ZPCommand& command, size_t seed = 0) noexcept;

template <>
struct std::hash<ZPCommandKey> {
    size_t operator()(ZPCommandKey key) const noexcept { return qHash(key); }
};
template <>
struct std::hash<ZPCommand> {
    size_t operator()(const ZPCommand& command) const noexcept { return qHash(command); }
};
