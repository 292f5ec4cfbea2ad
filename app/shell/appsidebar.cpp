/*
 * Turns clicks, keys, menu entries and colour drops on the rows into engine calls, and redraws the
 * rows from what the controller reports. Signals from control_ refill the model (takeList) or the
 * selection hash (takeSelection), and background and textColor work out a row's look from that
 * hash, the active sketch and hoveredId_. Pointer and keyboard input end in the same action
 * methods, so both routes behave alike. A rename is held in isRenaming_, renamingId_ and
 * renameRow_: the first two are set or cleared first, then placeRenameField makes the field match
 * them.
 */
#include "app/shell/appsidebar.h"

#include "app/shell/appsidebarrow.h"
#include "app/shell/assets.h"
#include "app/shell/colordrop.h"
#include "app/shell/shellsymbols.h"
#include "app/shell/sidebarmodel.h"
#include "app/view3d/contextmenuicons.h"
#include "engine/localization.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>

#include <functional>
#include <vector>

namespace {

using Localization::textKey;

QString translated(const char* key) { return QString::fromStdString(Localization::localized(key)); }

// Compares the whole id. The selection, hover and rename checks go by elementId instead, so two
// ids that differ only in topologyId are different rows here but one element there.
bool sameId(zp::ZephanId a, zp::ZephanId b) {
    return a.type == b.type && a.elementId == b.elementId && a.topologyId == b.topologyId;
}

}  // namespace

AppSideBar::AppSideBar(EngineCalls& engine, ZephanControl& control, ColorSchemeWatcher& scheme, QWidget* parent)
    : QListView(parent), engine_(engine), control_(control), scheme_(scheme), model_(new SideBarModel(this)) {
    setObjectName(QStringLiteral("AppSideBar"));
    setFrameShape(QFrame::NoFrame);
    // A click in the list must leave the keys with the 3D view, where a tool takes typed
    // values; Tab brings them here.
    setFocusPolicy(Qt::TabFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setMinimumWidth(180);
    // No margin on the right, so the rows reach the scroll bar or the edge.
    setViewportMargins(kListInset, kListInset, 0, kListInset);
    QFont rowFont = font();
    rowFont.setPixelSize(AppSideBarRow::kFontSize);
    setFont(rowFont);
    // One height for every row: the view places rows without measuring each.
    setUniformItemSizes(true);
    // Qt's own selection stays empty: the selected look comes from selected_ alone. The current
    // row still exists and serves the keyboard.
    setSelectionMode(QAbstractItemView::NoSelection);
    // An editor opens only through placeRenameField, not by a double click or a key the view would
    // take as an edit trigger.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Without tracking, moves arrive only while a button is held, and the hover would not follow
    // the pointer.
    setMouseTracking(true);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    viewport()->setAutoFillBackground(false);
    setItemDelegate(new AppSideBarRow(*this));
    setModel(model_);

    // A changed sketch needs a repaint only, since selectionStatus reads the active sketch from
    // control_ each time it is asked.
    connect(&control_, &ZephanControl::elementsDescriptionsChanged, this, &AppSideBar::takeList);
    connect(&control_, &ZephanControl::activeSelectedIdsChanged, this, &AppSideBar::takeSelection);
    connect(&control_, &ZephanControl::activeSketchChanged, this, &AppSideBar::restyle);
    connect(&scheme_, &ColorSchemeWatcher::schemeChanged, this, &AppSideBar::restyle);
    // The signals tell only of later changes, so the present state is fetched once here.
    takeSelection();
    takeList();
}

AppSideBar::~AppSideBar() = default;

QSize AppSideBar::sizeHint() const { return {240, 400}; }

// Scans from the front and stops at the first entry of the element. With entries (element 7,
// topology 3) and then (element 7, topology 0), element 7 is partially selected. The selection is
// checked before the sketch, so a selected sketch shows as selected, not as active.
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

// Gives the same answer as the static overload through one hash lookup instead of a scan. A change
// to the rules in one of them has to be made in the other and in takeSelection.
AppSideBar::SelectionStyle AppSideBar::selectionStatus(ElementDescription const& item) const {
    const zp::ZephanId id = item.zephanId();
    if (const auto found = selected_.constFind(id.elementId); found != selected_.cend()) return *found;
    const zp::ZephanId sketch = control_.activeSketchId();
    if (sketch.elementId == id.elementId && sketch.topologyId == id.topologyId) return SelectionStyle::elementactive;
    return SelectionStyle::unselected;
}

std::optional<QColor> AppSideBar::background(ElementDescription const& item) const {
    const ColorScheme look = scheme();
    switch (selectionStatus(item)) {
    case SelectionStyle::elementactive:
        return Assets::color(AssetColor::mvlSideBarOnHoverBackground, look);
    case SelectionStyle::elementpartiallyselected:
        return Assets::color(AssetColor::mvlSideBarPartiallySelectedBackground, look);
    case SelectionStyle::elementselected:
        return Assets::color(AssetColor::mvlSideBarSelectedBackground, look);
    case SelectionStyle::unselected:
        break;
    }
    // Reached only by unselected rows: a selection colour is not replaced by the hover. An active
    // sketch's row has the hover colour all the time.
    if (hoveredId_.elementId == item.zephanId().elementId)
        return Assets::color(AssetColor::mvlSideBarOnHoverBackground, look);
    return std::nullopt;
}

// A partially selected row keeps the ordinary text colour; only its background differs.
QColor AppSideBar::textColor(ElementDescription const& item) const {
    return Assets::color(selectionStatus(item) == SelectionStyle::elementselected ? AssetColor::mvlSideBarSelectedText
                                                                                  : AssetColor::mvlSideBarText,
                         scheme());
}

ElementDescriptions const& AppSideBar::items() const { return model_->items(); }

AppSideBar::Item AppSideBar::item(QString const& identifier) const {
    for (Item const& entry : items())
        if (entry->identifier() == identifier) return entry;
    return nullptr;
}

QRect AppSideBar::rowRect(zp::ZephanId id) const {
    const auto row = model_->rowOf(id);
    return row ? visualRect(model_->index(*row)) : QRect();
}

// The flag is tested as well as the id, because renamingId_ is 0 when no rename runs and so cannot
// tell that state by itself.
bool AppSideBar::isRenaming(ElementDescription const& item) const {
    return isRenaming_ && item.zephanId().elementId == renamingId_;
}

// renameRow_ is a persistent index, so it follows its row when the model moves it and turns
// invalid when the row goes; the field is then null.
QLineEdit* AppSideBar::renameField() const {
    return renameRow_.isValid() ? qobject_cast<QLineEdit*>(indexWidget(renameRow_)) : nullptr;
}

// Before any row is current, the first row stands in, so the keys have something to act on as soon
// as the list has focus.
AppSideBar::Item AppSideBar::keyboardItem() const {
    const QModelIndex current = currentIndex();
    if (current.isValid() && current.row() < model_->rowCount()) return model_->item(current.row());
    return model_->rowCount() > 0 ? model_->item(0) : nullptr;
}

// A rename outlives a new list: the field is placed again on whichever row now holds renamingId_.
void AppSideBar::takeList() {
    model_->setItems(control_.elementsDescriptions());
    if (isRenaming_) placeRenameField();
}

// A QHash insert replaces the earlier value, so reading backwards leaves the front entry in place.
// For (7, topology 3), (7, topology 0) the hash first gets 7 as selected, then as partially
// selected, matching the static selectionStatus.
void AppSideBar::takeSelection() {
    selected_.clear();
    // Read from the back, so the first entry of an element is the one kept.
    for (auto it = control_.activeSelectedIds().rbegin(); it != control_.activeSelectedIds().rend(); ++it)
        selected_.insert(it->elementId, it->topologyId != 0 ? SelectionStyle::elementpartiallyselected
                                                            : SelectionStyle::elementselected);
    restyle();
}

void AppSideBar::restyle() { viewport()->update(); }

// Compares the row that should have the field with the row that has it. A field on another row is
// closed, one already in place is left alone, and otherwise a new one is opened and wired up. With
// isRenaming_ false no row is wanted, so the call only closes.
void AppSideBar::placeRenameField() {
    const std::optional<int> row = isRenaming_ ? model_->rowOfElement(renamingId_) : std::nullopt;
    const QModelIndex wanted = row ? model_->index(*row) : QModelIndex();
    if (renameRow_.isValid() && renameRow_ != wanted) {
        // Return in the field itself may end the rename: the view lets the field go a turn later.
        closePersistentEditor(renameRow_);
        // Cleared at once so that renameField finds nothing, though the closed field itself may
        // live a little longer.
        renameRow_ = QPersistentModelIndex();
    }
    // Leaving a field that is already in place keeps its text and cursor, and keeps its signals
    // from being connected twice.
    if (!wanted.isValid() || renameRow_ == wanted) return;
    renameRow_ = wanted;
    openPersistentEditor(wanted);
    auto* field = renameField();
    if (!field) return;
    field->setFont(font());
    // textEdited reports only the user's typing, not text set by code. The row is looked up
    // through renameRow_ at each edit, so a row that has moved since the field opened is still the
    // right one.
    connect(field, &QLineEdit::textEdited, this, [this](QString const& text) {
        if (renameRow_.isValid()) rename(model_->item(renameRow_.row()), text);
    });
    connect(field, &QLineEdit::returnPressed, this, [this] {
        if (renameRow_.isValid()) submitRename(model_->item(renameRow_.row()));
    });
    field->show();
    field->setFocus();
    viewport()->update();
}

// Null for the row being renamed as well as for empty space, so presses, the pointer's context
// menu and drops leave that row alone.
AppSideBar::Item AppSideBar::rowAt(QPoint const& point) const {
    const QModelIndex index = indexAt(point);
    if (!index.isValid()) return nullptr;
    Item const& entry = model_->item(index.row());
    return isRenaming(*entry) ? nullptr : entry;
}

// The row's look is not touched here; it changes when control_ reports the new selection.
void AppSideBar::select(Item const& item, bool extend) {
    engine_.elementClickedOnSidebar(item->zephanId(), extend ? 1 : 0);
}

// Mouse moves within one row come here with the same id, and the early return spares a repaint for
// each.
void AppSideBar::setHoveredId(zp::ZephanId id) {
    if (sameId(id, hoveredId_)) return;
    hoveredId_ = id;
    viewport()->update();
}

// A pointer outside the viewport counts as over no row, which the id {0, 0, 0} stands for.
void AppSideBar::hoverWhereThePointerIs() {
    const QPoint point = viewport()->mapFromGlobal(QCursor::pos());
    const QModelIndex index = viewport()->rect().contains(point) ? indexAt(point) : QModelIndex();
    setHoveredId(index.isValid() ? model_->item(index.row())->zephanId() : zp::ZephanId{0, 0, 0});
}

// Mode 1 is visible: 1 becomes 0, and any other value becomes 1.
void AppSideBar::toggleVisibility(Item const& item) {
    engine_.setVisibilityToElements({item->zephanId()}, item->visibilityMode() == 1 ? 0 : 1);
}

void AppSideBar::showAll() {
    std::vector<zp::ZephanId> all;
    for (Item const& entry : control_.elementsDescriptions()) all.push_back(entry->zephanId());
    engine_.setVisibilityToElements(all, 1);
}

// The item is shown explicitly, so it ends up visible even if it was hidden before. In a list of
// one row the first call carries an empty list.
void AppSideBar::hideOthers(Item const& item) {
    std::vector<zp::ZephanId> others;
    for (Item const& entry : control_.elementsDescriptions())
        if (!sameId(entry->zephanId(), item->zephanId())) others.push_back(entry->zephanId());
    engine_.setVisibilityToElements(others, 0);
    engine_.setVisibilityToElements({item->zephanId()}, 1);
}

void AppSideBar::zoomToFit(Item const& item) { engine_.zoomToFitElement(item->zephanId()); }

// Partially selected elements do not count. With A and B fully selected, Delete on the row of C
// removes A and B and leaves C; with nothing fully selected it removes C.
void AppSideBar::deleteFrom(Item const& item) {
    std::vector<zp::ZephanId> selected;
    for (Item const& entry : control_.elementsDescriptions())
        if (selectionStatus(*entry) == SelectionStyle::elementselected) selected.push_back(entry->zephanId());
    if (selected.empty()) selected.push_back(item->zephanId());
    engine_.deleteElements(selected);
}

void AppSideBar::requestRename(Item const& item) {
    // From the row's menu the keyboard was where the menu opened from.
    QWidget* keyboard = QApplication::focusWidget();
    if (!keyboard || keyboard->window()->windowType() == Qt::Popup) keyboard = keyboardBeforeMenu_;
    // When a rename starts while another field has the keyboard, the older widget stays
    // remembered: the field is about to close and could not take the focus back.
    if (keyboard != renameField()) keyboardBeforeRename_ = keyboard;
    // Both must be set before placeRenameField, which finds the row from them.
    renamingId_ = item->zephanId().elementId;
    isRenaming_ = true;
    placeRenameField();
}

// Writes the name into the controller's own entry, matched by elementId, and tells the model which
// row changed. An element no longer listed is passed over.
void AppSideBar::rename(Item const& item, QString const& text) {
    for (Item const& entry : control_.elementsDescriptions())
        if (entry->zephanId().elementId == item->zephanId().elementId) {
            entry->setName(text);
            if (const auto row = model_->rowOf(entry->zephanId())) model_->itemChanged(*row);
            break;
        }
}

// Sends the name the description holds, not the field's text, so edits count only as far as rename
// has written them.
void AppSideBar::submitRename(Item const& item) {
    engine_.renameElement(item->zephanId(), item->name().toStdString());
    // Cleared before placeRenameField runs, which then wants no row and closes the field.
    renamingId_ = 0;
    isRenaming_ = false;
    // Closed with the keyboard on it, the field would hand the keyboard on down the chain.
    if (QLineEdit* field = renameField(); field && field->hasFocus()) {
        // The list itself takes the keyboard when the earlier widget is gone or hidden; the
        // QPointer turns null if it was destroyed.
        QWidget* back = keyboardBeforeRename_ && keyboardBeforeRename_->isVisible() ? keyboardBeforeRename_.data()
                                                                                     : this;
        back->setFocus(Qt::OtherFocusReason);
    }
    placeRenameField();
    viewport()->update();
    hoverWhereThePointerIs();
}

void AppSideBar::dropColor(Item const& item, zp::float3 rgb) { engine_.setColorToParasolidBody(item->zephanId(), rgb); }

// The caller owns the menu and may delete it before its parent does. The actions hold the item by
// value, so its description lives as long as the menu even if the row goes.
std::unique_ptr<QMenu> AppSideBar::contextMenu(Item const& item) {
    auto menu = std::make_unique<QMenu>(this);
    menu->setObjectName(QStringLiteral("SideBarContextMenu"));
    // Qt would otherwise merge neighbouring separators; the two added in a row below are both to
    // stay.
    menu->setSeparatorsCollapsible(false);
    const QColor ink = palette().color(QPalette::Text);
    const bool visible = item->visibilityMode() == 1;
    auto entry = [&](QIcon const& icon, const char* title, std::function<void()> action) {
        connect(menu->addAction(icon, translated(title)), &QAction::triggered, this, std::move(action));
    };
    // Icon and title are fixed as the menu is built, while toggleVisibility reads the mode again
    // when the entry is chosen.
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

void AppSideBar::dataChanged(QModelIndex const& topLeft, QModelIndex const& bottomRight, QList<int> const& roles) {
    // The list view would lay every row out again for rows that may have changed size.
    QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
}

// --- the pointer over the rows ---------------------------------------------------------------

bool AppSideBar::viewportEvent(QEvent* event) {
    // No move follows once the pointer has left, so the hover is cleared here.
    if (event->type() == QEvent::Leave) setHoveredId({0, 0, 0});
    return QListView::viewportEvent(event);
}

// The list keeps no selection or current row of its own: presses go to the engine.
void AppSideBar::mousePressEvent(QMouseEvent* event) {
    // Dropped first, so a press of another button or on empty space also cancels a left press
    // still waiting for its release.
    pressed_.reset();
    const Item under = rowAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !under) return;
    pressed_ = under->zephanId();
    pressedOnEye_ = AppSideBarRow::eyeRect(rowRect(*pressed_)).contains(event->position().toPoint());
}

// Qt sends the second press of a quick pair as a double click. Taken as a press, it makes two fast
// clicks on an eye toggle twice.
void AppSideBar::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

// A click needs press and release on the same row. Pressed off the eye, it selects wherever in the
// row it is released; pressed on the eye, it toggles only if released there too, and otherwise
// does nothing.
void AppSideBar::mouseReleaseEvent(QMouseEvent* event) {
    if (!pressed_ || event->button() != Qt::LeftButton) return;
    // Emptied before anything is called, so one press leads to one action at most.
    const zp::ZephanId pressed = *std::exchange(pressed_, std::nullopt);
    const Item under = rowAt(event->position().toPoint());
    if (!under || !sameId(under->zephanId(), pressed)) return;
    if (!pressedOnEye_) {
        // Only Shift is told apart: Ctrl and Meta clicks are plain clicks.
        select(under, event->modifiers().testFlag(Qt::ShiftModifier));
    } else if (AppSideBarRow::eyeRect(rowRect(pressed)).contains(event->position().toPoint())) {
        toggleVisibility(under);
    }
}

// Uses indexAt, not rowAt, so the row being renamed can be hovered too.
void AppSideBar::mouseMoveEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    setHoveredId(index.isValid() ? model_->item(index.row())->zephanId() : zp::ZephanId{0, 0, 0});
}

void AppSideBar::contextMenuEvent(QContextMenuEvent* event) {
    // The Menu key, as the display hands it on, asks for the focused row's menu.
    if (event->reason() == QContextMenuEvent::Keyboard && hasFocus()) return popUpMenuForKeyboard();
    const Item under = rowAt(viewport()->mapFromGlobal(event->globalPos()));
    if (!under) return;
    execMenu(under, event->globalPos());
}

void AppSideBar::execMenu(Item const& item, QPoint globalPos) {
    // Noted before the menu opens and takes the keyboard; requestRename falls back on it when
    // chosen from the menu.
    keyboardBeforeMenu_ = QApplication::focusWidget();
    // The chosen entry may remove the row: only the list is touched afterwards.
    auto menu = contextMenu(item);
    // Runs its own event loop until the menu closes, and the chosen action runs within it.
    menu->exec(globalPos);
    hoverWhereThePointerIs();
}

void AppSideBar::popUpMenuForKeyboard() {
    // A copy, not a reference into the model, which may change while the menu is open.
    const Item item = keyboardItem();
    if (!item || isRenaming(*item)) return;
    const QRect row = rowRect(item->zephanId());
    execMenu(item, viewport()->mapToGlobal(QPoint(row.left() + AppSideBarRow::kInsetLeading, row.bottom())));
}

// --- the keyboard on the rows -----------------------------------------------------------------

namespace {

bool isMenuKey(QKeyEvent const& key, Qt::KeyboardModifiers modifiers) {
    return (key.key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
           (key.key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
}

// The keys the list takes itself, before any shortcut of the window.
bool isListKey(QKeyEvent const& key) {
    // Keypad keys carry a modifier of their own. With it masked out, Enter on the keypad compares
    // equal to no modifier and works like Return.
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (isMenuKey(key, modifiers)) return true;
    switch (key.key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return modifiers == Qt::NoModifier || modifiers == Qt::ShiftModifier;
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Space:
    case Qt::Key_F2:
    case Qt::Key_Delete: return modifiers == Qt::NoModifier;
    default: return false;
    }
}

}  // namespace

// Accepting the override makes Qt deliver the key as an ordinary press instead of firing a
// shortcut. Other combinations, such as Ctrl+Delete, go on to the window's shortcuts.
bool AppSideBar::event(QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride && isListKey(static_cast<QKeyEvent&>(*event))) {
        event->accept();
        return true;
    }
    return QListView::event(event);
}

void AppSideBar::keyPressEvent(QKeyEvent* event) {
    const Item item = keyboardItem();
    if (!isListKey(*event) || !item) {
        // Ignored keys travel on to the parent widget; in an empty list that includes the list's
        // own keys.
        event->ignore();
        return;
    }
    // The ring goes on the row the keys act on.
    if (!currentIndex().isValid()) setCurrentIndex(model_->index(0));
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (isMenuKey(*event, modifiers)) return popUpMenuForKeyboard();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return select(item, modifiers == Qt::ShiftModifier);
    case Qt::Key_Space: return toggleVisibility(item);
    case Qt::Key_F2: return requestRename(item);
    case Qt::Key_Delete: return deleteFrom(item);
    // The arrows, Home, End and the page keys move the current row in the base class. With no
    // current row, Down first makes row 0 current above and then moves to row 1.
    default: QListView::keyPressEvent(event);
    }
}

// --- colours dropped on rows ------------------------------------------------------------------

void AppSideBar::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted anywhere over the list, since Qt sends no moves to a widget that refused the enter;
    // dragMoveEvent then narrows it to rows.
    if (colordrag::colorOf(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void AppSideBar::dragMoveEvent(QDragMoveEvent* event) {
    if (rowAt(event->position().toPoint()) && colordrag::colorOf(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}

void AppSideBar::dropEvent(QDropEvent* event) {
    const Item under = rowAt(event->position().toPoint());
    const ColorDropDelegate drop([this, under](zp::float3 rgb) { dropColor(under, rgb); });
    // The row is tested before performDrop, so the callback that uses it does not run for a drop
    // between rows or on the row being renamed.
    if (under && drop.performDrop(*event->mimeData())) event->acceptProposedAction();
    else event->ignore();
}
