#include "app/shell/appsidebar.h"

#include "app/shell/appsidebarrow.h"
#include "app/shell/assets.h"
#include "app/shell/shellsymbols.h"
#include "app/view3d/contextmenuicons.h"
#include "engine/localization.h"

#include <QCursor>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace {

using Localization::textKey;

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

bool sameId(zp::ZephanId a, zp::ZephanId b) {
    return a.type == b.type && a.elementId == b.elementId && a.topologyId == b.topologyId;
}

}  // namespace

AppSideBar::AppSideBar(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QScrollArea(parent), engine_(engine), control_(control), scheme_(scheme), list_(new QWidget),
      column_(new QVBoxLayout(list_)) {
    setObjectName(QStringLiteral("AppSideBar"));
    setFrameShape(QFrame::NoFrame);
    // A click in the list must leave the keys with the 3D view, where a tool takes typed values.
    setFocusPolicy(Qt::NoFocus);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setMinimumWidth(180);
    list_->setObjectName(QStringLiteral("AppSideBarList"));
    column_->setContentsMargins(kListInset, kListInset, 0, kListInset);
    column_->setSpacing(0);
    column_->addStretch(1);
    setWidget(list_);
    viewport()->setAutoFillBackground(false);
    list_->setAutoFillBackground(false);

    connect(&control_, &ZephanControl::elementsDescriptionsChanged, this, &AppSideBar::rebuildRows);
    connect(&control_, &ZephanControl::activeSelectedIdsChanged, this, &AppSideBar::restyleRows);
    connect(&control_, &ZephanControl::activeSketchChanged, this, &AppSideBar::restyleRows);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &AppSideBar::restyleRows);
    rebuildRows();
}

QSize AppSideBar::sizeHint() const { return {240, 400}; }

AppSideBar::SelectionStyle AppSideBar::selectionStatus(ElementDescription const& item,
                                                        ZephanControl::MeshZephanIds const& selected,
                                                        zp::ZephanId activeSketch) {
    const zp::ZephanId id = item.zephanId();
    for (auto const& entry : selected)
        if (entry.elementId == id.elementId)
            return entry.topologyId != 0 ? SelectionStyle::elementpartiallyselected : SelectionStyle::elementselected;
    if (activeSketch.elementId == id.elementId && activeSketch.topologyId == id.topologyId)
        return SelectionStyle::elementactive;
    return SelectionStyle::unselected;
}

QList<AppSideBarRow*> AppSideBar::rows() const {
    QList<AppSideBarRow*> ordered;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* r = qobject_cast<AppSideBarRow*>(column_->itemAt(i)->widget())) ordered << r;
    return ordered;
}

// Rows are kept by identifier, so an unchanged element keeps its row (and a rename in progress).
void AppSideBar::rebuildRows() {
    QHash<QString, AppSideBarRow*> kept;
    std::vector<AppSideBarRow*> ordered;
    for (Item const& item : control_.elementsDescriptions()) {
        if (!item || kept.contains(item->identifier())) continue;
        AppSideBarRow* r = rows_.take(item->identifier());
        if (r)
            r->setItem(item);
        else
            r = new AppSideBarRow(*this, item, list_);
        kept.insert(item->identifier(), r);
        ordered.push_back(r);
    }
    for (AppSideBarRow* gone : std::as_const(rows_)) {
        column_->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    rows_ = std::move(kept);
    for (AppSideBarRow* r : ordered) column_->removeWidget(r);
    for (std::size_t i = 0; i < ordered.size(); ++i) {
        column_->insertWidget(int(i), ordered[i]);
        ordered[i]->show();
    }
    restyleRows();
}

void AppSideBar::restyleRows() {
    for (AppSideBarRow* r : std::as_const(rows_)) {
        r->setSelectionStatus(selectionStatus(*r->item(), control_.activeSelectedIds(), control_.activeSketchId()));
        r->setRenaming(isRenaming_ && r->item()->zephanId().elementId == renamingId_);
        r->refresh();
    }
}

void AppSideBar::select(Item const& item, bool extend) {
    engine_.elementClickedOnSidebar(item->zephanId(), extend ? 1 : 0);
}

void AppSideBar::setHoveredId(zp::ZephanId id) {
    if (sameId(id, hoveredId_)) return;
    const uint32_t before = hoveredId_.elementId;
    hoveredId_ = id;
    for (AppSideBarRow* r : std::as_const(rows_))
        if (r->item()->zephanId().elementId == before || r->item()->zephanId().elementId == id.elementId) r->update();
}

void AppSideBar::hoverWhereThePointerIs() {
    zp::ZephanId under{0, 0, 0};
    for (AppSideBarRow* r : std::as_const(rows_))
        if (r->isVisible() && r->rect().contains(r->mapFromGlobal(QCursor::pos()))) under = r->item()->zephanId();
    setHoveredId(under);
}

void AppSideBar::toggleVisibility(Item const& item) {
    engine_.setVisibilityToElements({item->zephanId()}, item->visibilityMode() == 1 ? 0 : 1);
}

void AppSideBar::showAll() {
    std::vector<zp::ZephanId> all;
    for (Item const& entry : control_.elementsDescriptions()) all.push_back(entry->zephanId());
    engine_.setVisibilityToElements(all, 1);
}

void AppSideBar::hideOthers(Item const& item) {
    std::vector<zp::ZephanId> others;
    for (Item const& entry : control_.elementsDescriptions())
        if (!sameId(entry->zephanId(), item->zephanId())) others.push_back(entry->zephanId());
    engine_.setVisibilityToElements(others, 0);
    engine_.setVisibilityToElements({item->zephanId()}, 1);
}

void AppSideBar::zoomToFit(Item const& item) { engine_.zoomToFitElement(item->zephanId()); }

void AppSideBar::deleteFrom(Item const& item) {
    std::vector<zp::ZephanId> selected;
    for (Item const& entry : control_.elementsDescriptions())
        if (selectionStatus(*entry, control_.activeSelectedIds(), control_.activeSketchId()) ==
            SelectionStyle::elementselected)
            selected.push_back(entry->zephanId());
    if (selected.empty()) selected.push_back(item->zephanId());
    engine_.deleteElements(selected);
}

void AppSideBar::requestRename(Item const& item) {
    renamingId_ = item->zephanId().elementId;
    isRenaming_ = true;
    restyleRows();
}

void AppSideBar::rename(Item const& item, QString const& text) {
    for (Item const& entry : control_.elementsDescriptions())
        if (entry->zephanId().elementId == item->zephanId().elementId) {
            entry->setName(text);
            break;
        }
}

void AppSideBar::submitRename(Item const& item) {
    engine_.renameElement(item->zephanId(), item->name().toStdString());
    renamingId_ = 0;
    isRenaming_ = false;
    restyleRows();
    hoverWhereThePointerIs();
}

void AppSideBar::dropColor(Item const& item, zp::float3 rgb) { engine_.setColorToParasolidBody(item->zephanId(), rgb); }

std::unique_ptr<QMenu> AppSideBar::contextMenu(Item const& item) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("SideBarContextMenu"));
    menu->setSeparatorsCollapsible(false);
    const QColor ink = palette().color(QPalette::Text);
    const bool visible = item->visibilityMode() == 1;
    auto entry = [&](QIcon const& icon, const char* title, std::function<void()> action) {
        connect(menu->addAction(icon, translated(title)), &QAction::triggered, this, std::move(action));
    };
    entry(shellSymbolIcon(visible ? ShellSymbol::eyeSlash : ShellSymbol::eye, ink),
          visible ? textKey("Hide") : textKey("Show"),
          [this, item] { toggleVisibility(item); });
    entry(contextMenuIcon(ContextMenuIcon::showAll), textKey("Show All"), [this] { showAll(); });
    entry(contextMenuIcon(ContextMenuIcon::hideOthers), textKey("Hide Others"), [this, item] { hideOthers(item); });
    entry(contextMenuIcon(ContextMenuIcon::zoomToElement), textKey("Zoom to fit"), [this, item] { zoomToFit(item); });
    menu->addSeparator();
    menu->addSeparator();
    entry(shellSymbolIcon(ShellSymbol::trash, ink), textKey("Delete"), [this, item] { deleteFrom(item); });
    entry(shellSymbolIcon(ShellSymbol::pencil, ink), textKey("Rename"), [this, item] { requestRename(item); });
    return menu;
}
