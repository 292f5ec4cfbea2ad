/*
 * Holds which commands each menu lists and builds the menu entries from that. commandMenuEntries
 * gives the order as a list in which an empty place is a divider; addCommandMenu walks it, makes
 * one CommandEntry for each key and lets showMenuText replace the tooltip with the menu text.
 */
#include "app/commands/commandmenus.h"

#include "app/commands/menutexts.h"
#include "engine/localization.h"

#include <QMenu>

std::vector<std::optional<ZPCommandKey>> commandMenuEntries(CommandMenu menu) {
    using K = ZPCommandKey;
    const std::nullopt_t divider = std::nullopt;
    switch (menu) {
    case CommandMenu::View:
        return {K::ViewDefault, K::ViewToFront, K::ViewToBack, K::ViewToTop, K::ViewToBottom, divider,
                K::ViewNormalToSketch, divider, K::ViewZoomToFit};
    case CommandMenu::Sketch:
        return {K::SketchSegment, K::SketchArc,         K::SketchCircle,   K::SketchRectangle,
                K::SketchEllipse, K::SketchNurbsPoints, K::SketchNurbsCtrl};
    case CommandMenu::Modelling:
        return {K::Sketch,    divider,      K::Extrude,   K::Revolve,   K::Fillet,     K::Chamfer,
                K::Hollow,    K::TaperFace, K::AlignFace, K::SplitBody, K::DeleteFace, K::ConvertMeshToBody};
    case CommandMenu::Transform:
        return {K::TransformMove, K::TransformRotate, K::TransformUniformScale, K::Mirror, K::MoveFace};
    case CommandMenu::Help:
        // Ends in a divider. Qt hides a trailing separator by default, so it shows only in a menu
        // whose separators are not collapsible.
        return {K::GettingStarted, K::WhatIsNew, divider, K::Feedback, divider};
    case CommandMenu::Undo:
        return {K::Undo, K::Redo, divider, K::Appearance};
    }
    // A value outside the enum gives an empty list, and so no entries.
    return {};
}

void showMenuText(CommandEntry& entry) {
    // The menu bar's text carries the entry's mnemonic; a command no menu lists keeps its tooltip.
    if (const char* key = menuEntryTextKey(entry.key())) entry.setText(QString::fromStdString(Localization::localized(key)));
}

// The entries are children of menu, which deletes them; the list only points to them. Dividers are
// left out of it: Undo has four places but answers three entries.
QList<CommandEntry*> addCommandMenu(QMenu& menu, CommandMenu which, ZephanControl& control) {
    QList<CommandEntry*> entries;
    for (auto const& key : commandMenuEntries(which)) {
        if (!key) {
            menu.addSeparator();
            continue;
        }
        auto* entry = new CommandEntry(*key, control, &menu);
        showMenuText(*entry);
        menu.addAction(entry);
        entries << entry;
    }
    return entries;
}
