// Building the view's context menu and carrying out its entries.
#include "app/view3d/viewcontextmenu.h"

#include "app/view3d/contextmenuicons.h"
#include "bridge/enginecalls.h"
#include "engine/localization.h"

#include <QAction>
#include <QMenu>

namespace {

using Localization::textKey;

// Looked up each time an entry is added, so a new menu shows the text the localization gives at
// that moment.
QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

bool isSketchKind(uint8_t type) {
    // sketch geometry, sketch curve on a sheet edge, contour
    return type == 1 || type == 2 || type == 8;
}
constexpr uint8_t faceType = 4;

}  // namespace

ViewContextMenuHandler::ViewContextMenuHandler(EngineCalls& engine, QObject* parent)
    : QObject(parent), engine_(&engine) {}

// Keeps one id for the whole handler, replaced at each call, and the slots read it when an entry
// is triggered. The caller owns the returned menu.
std::unique_ptr<QMenu> ViewContextMenuHandler::menu(std::optional<zp::ZephanId> id) {
    elementId_ = id;
    auto menu = std::make_unique<QMenu>();
    auto add = [&](const char* title, ContextMenuIcon icon, void (ViewContextMenuHandler::*slot)()) {
        QAction* action = menu->addAction(contextMenuIcon(icon), translated(title));
        // The handler is the receiver, so the connection ends with the handler or with the menu's
        // action, whichever goes first.
        connect(action, &QAction::triggered, this, slot);
    };
    add(textKey("Show All"), ContextMenuIcon::showAll, &ViewContextMenuHandler::showAll);
    if (id) {
        add(textKey("Hide"), ContextMenuIcon::hide, &ViewContextMenuHandler::hide);
        add(textKey("Hide Others"), ContextMenuIcon::hideOthers, &ViewContextMenuHandler::hideOthers);
        add(textKey("Zoom To Element"), ContextMenuIcon::zoomToElement, &ViewContextMenuHandler::zoomTo);
        // At most one sketch entry appears: type 1 offers editing, type 4 a new sketch on the
        // face, and type 3 neither, nor the separator before it.
        if (isSketchKind(id->type)) {
            menu->addSeparator();
            add(textKey("Edit Sketch"), ContextMenuIcon::sketch, &ViewContextMenuHandler::editSketch);
        } else if (id->type == faceType) {
            menu->addSeparator();
            add(textKey("Create Sketch On Face"), ContextMenuIcon::sketch, &ViewContextMenuHandler::sketchOnFace);
        }
    }
    // Without an id the menu is just Show All, this separator and Zoom To Fit Content.
    menu->addSeparator();
    add(textKey("Zoom To Fit Content"), ContextMenuIcon::zoomToFitContent, &ViewContextMenuHandler::zoomToFitContent);
    return menu;
}

void ViewContextMenuHandler::showAll() { engine_->showAll(); }
// The slots that need an element check the id themselves: they are public and can be called when
// the last menu was built without one.
void ViewContextMenuHandler::hide() {
    if (elementId_) engine_->hide(*elementId_);
}
void ViewContextMenuHandler::hideOthers() {
    if (elementId_) engine_->hideOthers(*elementId_);
}
void ViewContextMenuHandler::zoomTo() {
    if (elementId_) engine_->zoomToFitElement(*elementId_);
}
void ViewContextMenuHandler::editSketch() {
    if (elementId_) engine_->editSketch(*elementId_);
}
void ViewContextMenuHandler::sketchOnFace() {
    if (elementId_) engine_->createSketchOnFace(*elementId_);
}
void ViewContextMenuHandler::zoomToFitContent() { engine_->zoomToFit(); }
