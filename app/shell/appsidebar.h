// The element sidebar: one row per element the controller lists, with the
// element's kind, name and visibility eye. Rows mirror the engine's selection and
// the sketch being edited; a click selects through the engine (Shift extends),
// the eye hides or shows, the context menu hides, shows, zooms, deletes and
// renames, and a colour dropped on a row recolours that body. The sidebar keeps
// no copy of the model: every action calls the engine.
#pragma once

#include "app/shell/colorscheme.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/elementdescription.h"
#include "bridge/enginecalls.h"

#include <QHash>
#include <QScrollArea>

#include <memory>

class AppSideBarRow;
class QMenu;
class QVBoxLayout;

class AppSideBar : public QScrollArea {
    Q_OBJECT
public:
    enum class SelectionStyle { unselected, elementactive, elementselected, elementpartiallyselected };
    using Item = std::shared_ptr<ElementDescription>;

    static constexpr int kListInset = 4;

    AppSideBar(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);

    // How a row relates to the selection: the first selected entry of its element
    // decides (a part of it: partially selected); else the sketch being edited is active.
    static SelectionStyle selectionStatus(ElementDescription const& item, ZephanControl::MeshZephanIds const& selected,
                                          zp::ZephanId activeSketch);

    // The rows in list order.
    QList<AppSideBarRow*> rows() const;
    AppSideBarRow* row(QString const& identifier) const { return rows_.value(identifier); }
    ColorScheme scheme() const { return scheme_.scheme(); }
    zp::ZephanId hoveredId() const { return hoveredId_; }
    bool isRenaming() const { return isRenaming_; }
    uint32_t renamingId() const { return renamingId_; }

    // --- the rows' actions --------------------------------------------------------------
    void select(Item const& item, bool extend);
    void setHoveredId(zp::ZephanId id);
    // The row under the pointer as it is now: a menu or a rename field took the pointer's
    // moves meanwhile, so the rows missed their leave.
    void hoverWhereThePointerIs();
    void toggleVisibility(Item const& item);
    void showAll();
    void hideOthers(Item const& item);
    void zoomToFit(Item const& item);
    // The fully selected elements when there are any, else the row's own element.
    void deleteFrom(Item const& item);
    void requestRename(Item const& item);
    // Shows the typed name in the list; nothing reaches the engine before Return.
    void rename(Item const& item, QString const& text);
    void submitRename(Item const& item);
    void dropColor(Item const& item, zp::float3 rgb);
    // The row's context menu, for the row to open.
    std::unique_ptr<QMenu> contextMenu(Item const& item);

    QSize sizeHint() const override;

private:
    void rebuildRows();
    void restyleRows();

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    QWidget* list_;
    QVBoxLayout* column_;
    QHash<QString, AppSideBarRow*> rows_;
    bool isRenaming_ = false;
    uint32_t renamingId_ = 0;
    zp::ZephanId hoveredId_{0, 0, 0};
};
