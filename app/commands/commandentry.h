// One menu entry for one command of the table: titled with the command's name,
// carrying its shortcut, and switching the tool directly when chosen (a menu
// entry never switches a tool off, unlike the toolbar's toggle) or running its action.
#pragma once

#include "bridge/control/commandtable.h"

#include <QAction>

#include <functional>

class CommandEntry : public QAction {
    Q_OBJECT
public:
    // ownAction, when given, runs instead of the command's action.
    CommandEntry(ZPCommandKey key, ZephanControl& control, QObject* parent, std::function<void()> ownAction = {});

    ZPCommandKey key() const { return key_; }
    const ZPCommand& command() const { return command_; }

    // What choosing the entry does: mode and sub-mode together; a mode with the
    // default sub-mode; a sub-mode alone; else the entry's own action, else the row's.
    static void choose(const ZPCommand& command, ZephanControl& control, const std::function<void()>& ownAction);

private:
    ZPCommandKey key_;
    ZPCommand command_;
    ZephanControl& control_;
    std::function<void()> ownAction_;
};
