/*
 * Maps commands to their catalogue keys and assembles the texts of the whole menu bar from them.
 * menuBarTextKeys builds each menu either by hand or through placesOf, which walks a command
 * menu's entries and looks each one up in menuEntryTextKey. The result holds untranslated keys
 * with their "&" marks, grouped so that the letters within one menu can be compared.
 */
#include "app/commands/menutexts.h"

#include "app/commands/commandmenus.h"

using Localization::textKey;

// The marked letters have to differ within a menu, not across the bar: Export and Extrude can both
// use e. A command added to a command menu needs a case here as well, because placesOf stores the
// returned pointer without testing it.
const char* menuEntryTextKey(ZPCommandKey key) {
    using K = ZPCommandKey;
    switch (key) {
    case K::NewProject: return textKey("&New Project");
    case K::CloseProject: return textKey("&Close Project");
    case K::Import: return textKey("&Import");
    case K::Export: return textKey("&Export");
    case K::Undo: return textKey("&Undo");
    case K::Redo: return textKey("&Redo");
    case K::Appearance: return textKey("&Appearance");
    case K::ViewDefault: return textKey("&Default View");
    case K::ViewToFront: return textKey("Rotate To &Front View");
    case K::ViewToBack: return textKey("Rotate To &Back View");
    case K::ViewToTop: return textKey("Rotate To &Top View");
    case K::ViewToBottom: return textKey("Rotate To B&ottom View");
    case K::ViewNormalToSketch: return textKey("View &Normal To Sketch");
    case K::ViewZoomToFit: return textKey("&Zoom To Fit Content");
    case K::SketchSegment: return textKey("&Line");
    case K::SketchArc: return textKey("&Arc");
    case K::SketchCircle: return textKey("&Circle");
    case K::SketchRectangle: return textKey("&Rectangle");
    case K::SketchEllipse: return textKey("&Ellipse");
    case K::SketchNurbsPoints: return textKey("Curve &Fit Points");
    case K::SketchNurbsCtrl: return textKey("Curve Control &Points");
    case K::Sketch: return textKey("Create &Sketch");
    case K::Extrude: return textKey("&Extrude");
    case K::Revolve: return textKey("&Revolve");
    case K::Fillet: return textKey("&Fillet");
    case K::Chamfer: return textKey("&Chamfer");
    case K::Hollow: return textKey("&Hollow");
    case K::TaperFace: return textKey("&Taper Face");
    case K::AlignFace: return textKey("&Align");
    case K::SplitBody: return textKey("S&plit Bodies");
    case K::DeleteFace: return textKey("&Delete Face");
    case K::ConvertMeshToBody: return textKey("Con&vert Mesh To Body");
    case K::TransformMove: return textKey("&Move");
    case K::TransformRotate: return textKey("&Rotate");
    case K::TransformUniformScale: return textKey("&Scale");
    case K::Mirror: return textKey("M&irror");
    case K::MoveFace: return textKey("Move &Face");
    case K::GettingStarted: return textKey("&Getting Started with Morvel");
    case K::WhatIsNew: return textKey("&What's New In Morvel");
    case K::Feedback: return textKey("Send &Feedback");
    default: return nullptr;
    }
}

namespace {

using Places = std::vector<std::vector<const char*>>;

// Yields one place per command, in menu order. GettingStarted gives a single place with two texts;
// both mark g, which is no clash because only one of them is shown at a time.
Places placesOf(CommandMenu menu) {
    Places places;
    for (auto const& key : commandMenuEntries(menu)) {
        // An entry without a command has no text, so it takes no place in the result.
        if (!key) continue;
        places.push_back({menuEntryTextKey(*key)});
        // Without a feed the entry says there is no tutorial, in the same place.
        if (*key == ZPCommandKey::GettingStarted) places.back().push_back(menutext::noGettingStarted);
    }
    return places;
}

}  // namespace

// The titles need distinct letters too: Morvel takes m, so Modelling marks d. The application and
// file menus are listed by hand, while the others come from the command table, the edit menu from
// CommandMenu::Undo.
std::vector<MenuTextKeys> menuBarTextKeys() {
    using K = ZPCommandKey;
    Places view = placesOf(CommandMenu::View);
    // Show Colors has no case in menuEntryTextKey, so its text is added by hand; its c must stay
    // free among the other view entries.
    view.push_back({menutext::showColors});
    return {
        {menutext::morvel, {{menutext::about}, {menutext::checkForUpdates}, {menutext::settings}, {menutext::quit}}},
        {menutext::file,
         {{menuEntryTextKey(K::NewProject)}, {menuEntryTextKey(K::CloseProject)}, {menuEntryTextKey(K::Import)},
          {menuEntryTextKey(K::Export)}}},
        {menutext::edit, placesOf(CommandMenu::Undo)},
        {menutext::view, view},
        {menutext::sketch, placesOf(CommandMenu::Sketch)},
        {menutext::modelling, placesOf(CommandMenu::Modelling)},
        {menutext::transform, placesOf(CommandMenu::Transform)},
        {menutext::help, placesOf(CommandMenu::Help)},
    };
}
