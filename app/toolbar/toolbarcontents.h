// What the side control bar holds for each tool: the selection-driven command list
// of the default tool and the fixed columns of the sketch, extrude and revolve,
// transform and body-boolean tools. Every control comes from the command table.
#pragma once

#include "bridge/control/commandtable.h"
#include "engine/bridgerecords.h"

#include <QString>
#include <QUuid>

#include <optional>
#include <vector>

// One control of the side bar; id keeps a control (and its hover) across rebuilds.
struct SideBarItem {
    enum class Kind { toggle, button, separator };
    Kind kind = Kind::toggle;
    std::optional<ZPCommand> command;  // none for a separator
    QString id;
    // A button usable only while an element of the open sketch is selected.
    bool needsSketchElementSelection = false;

    static SideBarItem toggle(ZPCommandKey key);
    static SideBarItem button(ZPCommandKey key);
    static SideBarItem separator(QString id);
};

// The default tool's list, chosen by what is selected.
struct DefaultToolbarContent {
    class CommandOrSeparator {
    public:
        static CommandOrSeparator separator(QUuid uuid = QUuid::createUuid());
        static CommandOrSeparator command(ZPCommand command);

        bool isSeparator() const { return !command_; }
        std::optional<ZPCommand> const& commandValue() const { return command_; }
        QUuid const& uuid() const { return uuid_; }
        // The separator's UUID text; the command's tooltip, then its shortcut when it has one.
        QString id() const;
        bool operator==(CommandOrSeparator const& other) const;

    private:
        QUuid uuid_;
        std::optional<ZPCommand> command_;
    };

    // Five groups (sketch, modelling, transform, construction, appearance) joined with
    // a separator only between two groups that are not empty.
    static std::vector<CommandOrSeparator> entries(zp::InputCurrentSelection const& selection);
    static std::vector<SideBarItem> items(zp::InputCurrentSelection const& selection);
};

size_t qHash(DefaultToolbarContent::CommandOrSeparator const& entry, size_t seed = 0) noexcept;

struct SketchToolbarContent {
    static std::vector<SideBarItem> items();
};
// Also the revolve tool's.
struct ExtrudeToolBarContent {
    static std::vector<SideBarItem> items();
};
struct TranslateToolBarContent {
    static std::vector<SideBarItem> items();
};
struct BodyBooleanToolBarContent {
    static std::vector<SideBarItem> items();
};

// The side bar's column for a mode: the tool's own content, or the Done toggle alone.
std::vector<SideBarItem> sideBarContent(int32_t mode, zp::InputCurrentSelection const& selection);
