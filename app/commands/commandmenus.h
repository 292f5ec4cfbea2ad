// The command menus: which table entries the View, Sketch, Modelling, Transform
// and Help menus and the Undo group list, in order, with their dividers.
#pragma once

#include "app/commands/commandentry.h"

#include <QList>

#include <optional>
#include <vector>

class QMenu;

enum class CommandMenu { View, Sketch, Modelling, Transform, Help, Undo };

// The menu's entries in order; an empty place is a divider.
std::vector<std::optional<ZPCommandKey>> commandMenuEntries(CommandMenu menu);

// Gives the entry the text it has in the menu bar, with its mnemonic.
void showMenuText(CommandEntry& entry);

// Adds the menu's entries and dividers to the end of menu, with their menu bar texts;
// answers the entries.
QList<CommandEntry*> addCommandMenu(QMenu& menu, CommandMenu which, ZephanControl& control);
