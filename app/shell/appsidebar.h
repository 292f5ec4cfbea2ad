// The element sidebar: one row per element the controller lists, with the
// element's kind, name and visibility eye. Rows mirror the engine's selection and
// the sketch being edited; a click selects through the engine (Shift extends),
// the eye hides or shows, the context menu hides, shows, zooms, deletes and
// renames, and a colour dropped on a row recolours that body. The sidebar keeps
// no copy of the model: every action calls the engine. The rows are a list model
// painted by a delegate, so only the rows in view cost anything. From the keyboard
// the list is one Tab stop (a click leaves the keys where they were): the arrows move
// a ring along the rows, Return selects as a click does, Space shows or hides, F2
// renames, Delete deletes as the menu's entry does, and the Menu key or Shift+F10
// opens the row's menu.
#pragma once

#include "app/shell/colorscheme.h"
#include "bridge/control/zephancontrol.h"
#include "bridge/elementdescription.h"
#include "bridge/enginecalls.h"

#include <QHash>
#include <QListView>
#include <QPersistentModelIndex>
#include <QPointer>

#include <memory>
#include <optional>

class QLineEdit;
class QMenu;
class SideBarModel;

class AppSideBar : public QListView {
    Q_OBJECT
public:
    enum class SelectionStyle { unselected, elementactive, elementselected, elementpartiallyselected };
    using Item = std::shared_ptr<ElementDescription>;

    static constexpr int kListInset = 4;

    AppSideBar(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent = nullptr);
    ~AppSideBar() override;

    // How a row relates to the selection: the first selected entry of its element
    // decides (a part of it: partially selected); else the sketch being edited is active.
    static SelectionStyle selectionStatus(ElementDescription const& item, ZephanControl::MeshZephanIds const& selected,
                                          zp::ZephanId activeSketch);

    // The rows in list order.
    ElementDescriptions const& items() const;
    Item item(QString const& identifier) const;
    // Where the element's row lies in the viewport; empty when it has none.
    QRect rowRect(zp::ZephanId id) const;
    ColorScheme scheme() const { return scheme_.scheme(); }
    zp::ZephanId hoveredId() const { return hoveredId_; }
    bool isRenaming() const { return isRenaming_; }
    uint32_t renamingId() const { return renamingId_; }
    bool isRenaming(ElementDescription const& item) const;
    // The field of the row being renamed, while there is one.
    QLineEdit* renameField() const;
    // The row the keyboard is on; none while the list has no rows.
    Item keyboardItem() const;

    // --- how a row looks ----------------------------------------------------------------
    SelectionStyle selectionStatus(ElementDescription const& item) const;
    // The background colour the row shows now; none when clear.
    std::optional<QColor> background(ElementDescription const& item) const;
    QColor textColor(ElementDescription const& item) const;

    // --- the rows' actions --------------------------------------------------------------
    void select(Item const& item, bool extend);
    void setHoveredId(zp::ZephanId id);
    // The row under the pointer as it is now: a menu or a rename field took the pointer's
    // moves meanwhile, so the list missed its leave.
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
    // The row's context menu.
    std::unique_ptr<QMenu> contextMenu(Item const& item);

    QSize sizeHint() const override;

protected:
    // Rows keep one height whatever they show: a changed row is repainted, never laid out again.
    void dataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight,
                     QList<int> const& roles = QList<int>()) override;
    bool viewportEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void takeList();
    void takeSelection();
    void restyle();
    // The row under a viewport point, unless it is the one being renamed.
    Item rowAt(QPoint const& point) const;
    // Opens the rename field on the row being renamed, and closes it elsewhere.
    void placeRenameField();
    // The row's menu under its name, for the row the keyboard is on.
    void popUpMenuForKeyboard();
    void execMenu(Item const& item, QPoint globalPos);

    EngineCalls& engine_;
    ZephanControl& control_;
    ColorSchemeWatcher& scheme_;
    SideBarModel* model_;
    // The selection by element: the first entry of each decides.
    QHash<uint32_t, SelectionStyle> selected_;
    bool isRenaming_ = false;
    uint32_t renamingId_ = 0;
    QPersistentModelIndex renameRow_;
    // Where the keyboard was before the rename took it, and goes back to after it.
    QPointer<QWidget> keyboardBeforeRename_;
    QPointer<QWidget> keyboardBeforeMenu_;
    zp::ZephanId hoveredId_{0, 0, 0};
    // The row a left press came down on, and whether on its eye.
    std::optional<zp::ZephanId> pressed_;
    bool pressedOnEye_ = false;
};
