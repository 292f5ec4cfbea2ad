/*
 * Turns a mode and a selection into an ordered list of SideBarItem, keeping no state between
 * calls. sideBarContent() picks the tool; the default tool goes through entries(), which groups
 * commands by selection counts, and items(), which wraps them, while the other tools have fixed
 * lists. An id is built from the control's kind and its command's texts, so a command offered as a
 * toggle by two tools has the same id in both, and the bar can keep its widget when the tool
 * changes.
 */
#include "app/toolbar/toolbarcontents.h"

#include "engine/inputmode.h"

#include <QHashFunctions>

namespace {

using K = ZPCommandKey;

// A tooltip "Move" with shortcut "M" gives "Move M", without one just "Move". Commands shown in
// one column must differ in these texts, or their ids collide.
QString commandId(ZPCommand const& command) {
    const QString shortcut = command.shortcutDescription();
    return shortcut.isEmpty() ? command.tooltip : command.tooltip + QLatin1Char(' ') + shortcut;
}

std::vector<SideBarItem> toggles(std::initializer_list<K> keys) {
    std::vector<SideBarItem> items;
    for (K key : keys) items.push_back(SideBarItem::toggle(key));
    return items;
}

}  // namespace

SideBarItem SideBarItem::toggle(ZPCommandKey key) {
    ZPCommand command = ZPCommand::command(key);
    // The id is read from the command before the command is moved away. The prefix keeps a toggle
    // and a button of one command apart, as they are different widgets.
    QString id = QStringLiteral("toggle:") + commandId(command);
    return {Kind::toggle, std::move(command), std::move(id)};
}

SideBarItem SideBarItem::button(ZPCommandKey key) {
    ZPCommand command = ZPCommand::command(key);
    QString id = QStringLiteral("button:") + commandId(command);
    // Only SketchTrash sets the last field, which makes the bar enable its button by the sketch
    // selection.
    return {Kind::button, std::move(command), std::move(id), key == ZPCommandKey::SketchTrash};
}

SideBarItem SideBarItem::separator(QString id) { return {Kind::separator, std::nullopt, std::move(id)}; }

// --- default tool ----------------------------------------------------------------------------

using CommandOrSeparator = DefaultToolbarContent::CommandOrSeparator;

// An entry is a separator exactly when command_ is empty; a command entry leaves uuid_ null.
CommandOrSeparator CommandOrSeparator::separator(QUuid uuid) {
    CommandOrSeparator entry;
    entry.uuid_ = uuid;
    return entry;
}

CommandOrSeparator CommandOrSeparator::command(ZPCommand command) {
    CommandOrSeparator entry;
    entry.command_ = std::move(command);
    return entry;
}

QString CommandOrSeparator::id() const {
    return command_ ? commandId(*command_) : uuid_.toString(QUuid::WithoutBraces);
}

bool CommandOrSeparator::operator==(CommandOrSeparator const& other) const {
    if (isSeparator() != other.isSeparator()) return false;
    // Both sides are of the same kind by now, so dereferencing both commands is valid.
    return isSeparator() ? uuid_ == other.uuid_ : *command_ == *other.command_;
}

// Hashes the same part that operator== compares, so equal entries get equal hashes.
size_t qHash(CommandOrSeparator const& entry, size_t seed) noexcept {
    seed = qHashMulti(seed, entry.isSeparator() ? 0 : 1);
    return entry.isSeparator() ? qHash(entry.uuid(), seed) : qHash(*entry.commandValue(), seed);
}

// Each key stands in a single add() call, with its cases joined by ||, so a mixed selection cannot
// list a command twice. One face alone gives 1 sketch, 5 modelling, 2 transform and 3 construction
// commands; with 3 separators that makes 14 entries.
std::vector<CommandOrSeparator> DefaultToolbarContent::entries(zp::InputCurrentSelection const& s) {
    std::vector<K> sketch, modelling, transform, construction, appearance;
    auto add = [](std::vector<K>& group, bool condition, std::initializer_list<K> keys) {
        if (condition) group.insert(group.end(), keys);
    };
    add(sketch, s.faces >= 1, {K::Sketch});
    add(modelling, s.contours >= 1, {K::Extrude, K::Revolve});
    add(modelling, s.faces >= 1 || s.edges >= 1, {K::Fillet, K::Chamfer});
    add(modelling, s.bodies >= 1, {K::BodyBoolean});
    add(modelling, s.bodies >= 1 || s.faces >= 1, {K::Hollow});
    add(modelling, s.bodies >= 1 || s.planes >= 1, {K::SplitBody});
    add(modelling, s.faces >= 1, {K::TaperFace, K::DeleteFace});
    add(transform, s.bodies >= 1, {K::TransformMove, K::TransformRotate, K::TransformUniformScale});
    add(transform, s.faces >= 1, {K::MoveFace, K::AlignFace});
    add(construction, s.faces >= 1 || s.planes >= 1, {K::OffsetPlane, K::RotatePlane});
    add(construction, s.axis >= 1, {K::PlaneAtAngle});
    add(construction, s.faces >= 1 || s.edges >= 1 || s.planes >= 1, {K::ProjectOnPlane});
    add(appearance, s.bodies >= 1, {K::Appearance});

    std::vector<CommandOrSeparator> list;
    for (auto const* group : {&sketch, &modelling, &transform, &construction, &appearance}) {
        // The separator goes in front of a group, once something precedes it. One edge alone gives
        // Fillet, Chamfer, separator, ProjectOnPlane: the empty transform group between them adds
        // none. Each separator gets a fresh UUID, so its id is unique in the list but new on every
        // call.
        if (!list.empty() && !group->empty()) list.push_back(CommandOrSeparator::separator());
        for (K key : *group) list.push_back(CommandOrSeparator::command(ZPCommand::command(key)));
    }
    return list;
}

// An empty selection gives an empty list. The "toggle:" prefix must match the one in
// SideBarItem::toggle() for ids to agree between tools.
std::vector<SideBarItem> DefaultToolbarContent::items(zp::InputCurrentSelection const& selection) {
    std::vector<SideBarItem> items;
    for (auto const& entry : entries(selection)) {
        if (entry.isSeparator())
            items.push_back(SideBarItem::separator(entry.id()));
        else
            items.push_back({SideBarItem::Kind::toggle, entry.commandValue(), QStringLiteral("toggle:") + entry.id()});
    }
    return items;
}

// --- tools -----------------------------------------------------------------------------------

std::vector<SideBarItem> SketchToolbarContent::items() {
    auto items = toggles({K::Confirm, K::SketchSegment, K::SketchRectangle, K::SketchCircle, K::SketchArc,
                          K::SketchNurbsPoints, K::SketchNurbsCtrl, K::SketchEllipse});
    // A fixed id, unlike the default tool's UUIDs, lets this separator survive rebuilds.
    items.push_back(SideBarItem::separator(QStringLiteral("separator:sketch")));
    for (auto&& item : toggles({K::SketchTrim, K::SketchTranslate, K::SketchOffset})) items.push_back(item);
    items.push_back(SideBarItem::button(K::SketchTrash));
    return items;
}

std::vector<SideBarItem> ExtrudeToolBarContent::items() {
    return toggles({K::Confirm, K::ExtrudeAuto, K::ExtrudeUnite, K::ExtrudeSubtract, K::ExtrudeIntersect,
                    K::ExtrudeNewBody});
}

std::vector<SideBarItem> TranslateToolBarContent::items() {
    return toggles({K::Confirm, K::TransformMove, K::TransformRotate, K::TransformUniformScale});
}

std::vector<SideBarItem> BodyBooleanToolBarContent::items() {
    // Done applies the combination, as it ends every other tool.
    return toggles({K::Confirm, K::ExtrudeUnite, K::ExtrudeSubtract, K::ExtrudeIntersect});
}

std::vector<SideBarItem> sideBarContent(int32_t mode, zp::InputCurrentSelection const& selection) {
    namespace m = zp::input_mode;
    // The selection matters to the default mode alone; a mode without a case still gets Confirm.
    switch (mode) {
    case m::Default: return DefaultToolbarContent::items(selection);
    case m::Sketch: return SketchToolbarContent::items();
    case m::Extrude:
    case m::Revolve: return ExtrudeToolBarContent::items();
    case m::Transform: return TranslateToolBarContent::items();
    case m::BodyBoolean: return BodyBooleanToolBarContent::items();
    default: return toggles({K::Confirm});
    }
}
