/*
 * Keeps one tile widget per project id, places the tiles in columns under a header and moves the
 * selection among them from the keyboard. A change of the project list runs sync, which reuses,
 * makes and drops tiles and then has relayout place them; a change of the browser state only
 * repaints. The selection lives in the shared BrowserState, so grid and tiles read the same one.
 * The id map and the display order hold the same tiles and are rebuilt together. Keys end in a
 * tile's tap, menu or rename.
 */
#include "app/projects/projectsgrid.h"

#include "app/projects/projectfolders.h"
#include "engine/localization.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <algorithm>

namespace {

// Also the top of the first row of tiles: heightForWidth and relayout both count from it.
constexpr int kHeaderHeight = 40;
// The focus ring lies this far outside the tile's thumbnail, in the space between tiles.
constexpr int kRingOffset = 4;

}  // namespace

ProjectsGrid::ProjectsGrid(Projects& projects, BrowserState& state, QWidget* parent)
    : QWidget(parent), projects_(projects), state_(state),
      header_(new QLabel(QString::fromStdString(Localization::localized("Projects")), this)) {
    setObjectName(QStringLiteral("ProjectsGrid"));
    QFont bold = header_->font();
    bold.setBold(true);
    bold.setPointSize(18);
    header_->setFont(bold);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setFocusPolicy(Qt::StrongFocus);
    connect(&projects_, &Projects::projectsChanged, this, &ProjectsGrid::sync);
    connect(&state_, &BrowserState::changed, this, qOverload<>(&QWidget::update));
    // The list was filled before the connection above existed, so its present content has to be
    // fetched by hand once.
    sync();
}

ProjectTile* ProjectsGrid::tile(QString const& id) const {
    auto found = tiles_.find(id);
    return found == tiles_.end() ? nullptr : found->second;
}

void ProjectsGrid::sync() {
    std::map<QString, ProjectTile*> kept;
    ordered_.clear();
    for (Project const& project : sortedNewestFirst(projects_.projects())) {
        // The first of two folders with one id wins, as every lookup by id does.
        if (kept.count(project.id)) continue;
        ProjectTile* tile = this->tile(project.id);
        if (tile) {
            // Taking a reused tile out of the old map spares it from the deletion below; whatever
            // is left there has no project any more.
            tiles_.erase(project.id);
            tile->update();
        } else {
            tile = new ProjectTile(project, projects_, state_, this);
            tile->show();
        }
        kept[project.id] = tile;
        ordered_.push_back(tile);
    }
    // Deleted later, not at once: sync can run from inside a tile's own method, as when
    // openElsewhereNow reloads the list.
    for (auto& [id, gone] : tiles_) gone->deleteLater();
    tiles_ = std::move(kept);
    relayout();
    updateGeometry();
}

// The added spacing makes up for the last column, which has none after it. At width 666 the usable
// 616 gives 624 / 208 = 3 columns; at 665 it gives 623 / 208 = 2. Even a narrower grid than one
// tile keeps one column, so callers can divide by the result.
int ProjectsGrid::columnsFor(int width) const {
    const int usable = width - 2 * kSidePadding;
    return std::max(1, (usable + kSpacing) / (kColumnMinimum + kSpacing));
}

int ProjectsGrid::heightForWidth(int width) const {
    // Rounds up to whole rows: 7 tiles in 3 columns make (7 + 2) / 3 = 3 rows and a height of 40 +
    // 3 * 220 = 700. With no tiles only the header's height remains.
    const int rows = (int(ordered_.size()) + columnsFor(width) - 1) / columnsFor(width);
    return kHeaderHeight + rows * (ProjectTile::kHeight + kTileBottomPadding);
}

QSize ProjectsGrid::sizeHint() const {
    const int width = 2 * kSidePadding + 3 * kColumnMinimum + 2 * kSpacing;
    return {width, heightForWidth(width)};
}

void ProjectsGrid::resizeEvent(QResizeEvent*) { relayout(); }

void ProjectsGrid::relayout() {
    header_->setGeometry(15, 8, width() - 30, kHeaderHeight - 12);
    columns_ = columnsFor(width());
    // Width left over by the columns is shared among the cells, and each tile is centred in its
    // cell. At width 726 three cells are 220 wide, so the second tile starts at 25 + 228 + 10 =
    // 263.
    const double cell = double(width() - 2 * kSidePadding - (columns_ - 1) * kSpacing) / columns_;
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        const int column = int(i) % columns_, row = int(i) / columns_;
        const int x = kSidePadding + int(column * (cell + kSpacing) + (cell - ProjectTile::kWidth) / 2);
        ordered_[i]->move(x, kHeaderHeight + row * (ProjectTile::kHeight + kTileBottomPadding));
    }
    const int needed = heightForWidth(width());
    // Setting the minimum can bring another resize and so another relayout; the comparison ends
    // that round.
    if (minimumHeight() != needed) setMinimumHeight(needed);
}

// Null too when the selected id has no tile, which the callers treat like no selection.
ProjectTile* ProjectsGrid::currentTile() const {
    auto const& selected = state_.selectedProjectID();
    return selected ? tile(*selected) : nullptr;
}

void ProjectsGrid::select(ProjectTile* tile) {
    state_.setSelectedProjectID(tile->docId());
    // Only the nearest enclosing scroll area is moved. The margin of 6 leaves room for the ring,
    // which reaches 5.5 beyond the thumbnail: its offset of 4 and half of its 3 wide pen.
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->ensureWidgetVisible(tile, kRingOffset + 2, kRingOffset + 2);
            break;
        }
}

ProjectTile* ProjectsGrid::markedForKeyboard() {
    if (ordered_.empty()) return nullptr;
    ringShown_ = true;
    ProjectTile* marked = currentTile() ? currentTile() : ordered_.front();
    select(marked);
    update();
    return marked;
}

void ProjectsGrid::keyPressEvent(QKeyEvent* event) {
    // The keys a Linux desktop gives a focused item for its menu and its rename.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey = (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
                         (event->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier);
    if (menuKey || (event->key() == Qt::Key_F2 && modifiers == Qt::NoModifier)) {
        ProjectTile* marked = markedForKeyboard();
        if (!marked) {
            QWidget::keyPressEvent(event);
        } else if (menuKey) {
            marked->popUpMenu(marked->menuPlaceForKeyboard());
        } else {
            marked->startRename();
        }
        return;
    }
    // With nothing selected the search is for a null tile, finds none and leaves the index at -1.
    const auto at = std::find(ordered_.begin(), ordered_.end(), currentTile());
    const int count = int(ordered_.size());
    const int index = at == ordered_.end() ? -1 : int(at - ordered_.begin());
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Left: step = -1; break;
    case Qt::Key_Right: step = 1; break;
    case Qt::Key_Up: step = -columns_; break;
    case Qt::Key_Down: step = columns_; break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Leaving the switch with step 0 hands the key to the base class below.
        if (count == 0 || event->modifiers() & ~Qt::KeypadModifier) break;
        ringShown_ = true;
        // The marked tile: with none selected, the first.
        if (index < 0) select(ordered_.front());
        // The tile is selected by now in either case, so tap goes past its selecting case.
        ordered_[std::max(index, 0)]->tap();
        return;
    default: break;
    }
    if (step == 0 || count == 0 || event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    ringShown_ = true;
    // The first arrow takes the first tile; past the grid's ends the selection stays.
    const int next = index < 0 ? 0 : index + step;
    // An index of -1 is never used here, since next is then 0 and the grid is not empty. With 7
    // tiles in 3 columns, Down from index 4 gives 7 and the selection stays at 4.
    select(ordered_[(next >= 0 && next < count) ? next : index]);
    update();
}

// The Menu key, as the display hands it on, comes as a request for the focused widget's menu.
void ProjectsGrid::contextMenuEvent(QContextMenuEvent* event) {
    ProjectTile* marked = event->reason() == QContextMenuEvent::Keyboard ? markedForKeyboard() : nullptr;
    if (!marked) {
        event->ignore();
        return;
    }
    marked->popUpMenu(marked->menuPlaceForKeyboard());
}

void ProjectsGrid::focusInEvent(QFocusEvent* event) {
    // Focus handed back by a tile after a rename comes with another reason than the mouse, so the
    // ring shows then too.
    ringShown_ = event->reason() != Qt::MouseFocusReason;
    QWidget::focusInEvent(event);
    update();
}

void ProjectsGrid::focusOutEvent(QFocusEvent* event) {
    ringShown_ = false;
    QWidget::focusOutEvent(event);
    update();
}

void ProjectsGrid::paintEvent(QPaintEvent*) {
    if (!hasFocus() || !ringShown_ || ordered_.empty()) return;
    // On the selected tile, or on the first one, where the first arrow goes.
    ProjectTile* marked = currentTile() ? currentTile() : ordered_.front();
    // Tiles are painted over the grid, so a ring inside the thumbnail would be covered by it.
    const QRect thumbnail(marked->pos(), QSize(ProjectTile::kWidth, ProjectTile::kThumbnailHeight));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().color(QPalette::Highlight), 3));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(thumbnail).adjusted(-kRingOffset, -kRingOffset, kRingOffset, kRingOffset), 13, 13);
}
