/*
 * Turns one row of the command table into a menu action and carries the row out when the action is
 * triggered. choose is static and takes everything it needs as arguments, so the same rule also
 * serves callers without an entry.
 */
#include "app/commands/commandentry.h"

#include "bridge/control/zephancontrol.h"
#include "bridge/enginecalls.h"

CommandEntry::CommandEntry(ZPCommandKey key, ZephanControl& control, QObject* parent, std::function<void()> ownAction)
    : QAction(parent), key_(key), command_(ZPCommand::command(key)), control_(control),
      ownAction_(std::move(ownAction)) {
    setObjectName(commandKeyName(key));
    setText(command_.tooltip);
    setShortcut(command_.shortcut());
    // The command's name identifies the entry to assistive tools.
    setProperty("accessibilityIdentifier", command_.tooltip);
    setIconVisibleInMenu(false);
    connect(this, &QAction::triggered, this, [this] { choose(command_, control_, ownAction_); });
}

void CommandEntry::choose(const ZPCommand& command, ZephanControl& control, const std::function<void()>& ownAction) {
    EngineCalls& engine = control.engine();
    // Comes before the engine is told to switch, and only for rows with a mode or sub-mode; a row
    // that merely runs an action skips it.
    if (command.inputMode || command.inputSubMode) control.takeTypedValue();
    if (command.inputMode) {
        engine.setInputModeAndSubMode(*command.inputMode, command.inputSubMode.value_or(zp::input_submode::Default));
    } else if (command.inputSubMode) {
        engine.setSubMode(*command.inputSubMode);
    } else if (ownAction) {
        // Reached only when the row has neither mode nor sub-mode: for a row that switches tools,
        // a given ownAction is never run. With no action at all, choosing the entry does nothing.
        ownAction();
    } else if (command.action) {
        command.action(control);
    }
}
