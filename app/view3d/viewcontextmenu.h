// The 3D view's right-click menu for the element under the pointer: show and hide,
// zoom to it or to everything, start or open a sketch. Each action acts on the
// element the menu was built for, even after the pointer moved on.
#pragma once

#include "engine/zephanid.h"

#include <QObject>

#include <memory>
#include <optional>

class EngineCalls;
class QMenu;

class ViewContextMenuHandler : public QObject {
    Q_OBJECT
public:
    explicit ViewContextMenuHandler(EngineCalls& engine, QObject* parent = nullptr);

    // A new menu for the id (none: nothing under the pointer); remembers the id.
    std::unique_ptr<QMenu> menu(std::optional<zp::ZephanId> id);

    const std::optional<zp::ZephanId>& elementId() const { return elementId_; }

public slots:
    void showAll();
    void hide();
    void hideOthers();
    void zoomTo();
    void editSketch();
    void sketchOnFace();
    void zoomToFitContent();

private:
    EngineCalls* engine_;
    std::optional<zp::ZephanId> elementId_;
};
