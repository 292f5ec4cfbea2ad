#include "app/projects/projectsgrid.h"

#include "app/projects/projectfolders.h"
#include "engine/localization.h"

#include <QLabel>

namespace {

constexpr int kHeaderHeight = 40;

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
    connect(&projects_, &Projects::projectsChanged, this, &ProjectsGrid::sync);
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
            tiles_.erase(project.id);
            tile->update();
        } else {
            tile = new ProjectTile(project, projects_, state_, this);
            tile->show();
        }
        kept[project.id] = tile;
        ordered_.push_back(tile);
    }
    for (auto& [id, gone] : tiles_) gone->deleteLater();
    tiles_ = std::move(kept);
    relayout();
    updateGeometry();
}

int ProjectsGrid::columnsFor(int width) const {
    const int usable = width - 2 * kSidePadding;
    return std::max(1, (usable + kSpacing) / (kColumnMinimum + kSpacing));
}

int ProjectsGrid::heightForWidth(int width) const {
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
    const double cell = double(width() - 2 * kSidePadding - (columns_ - 1) * kSpacing) / columns_;
    for (std::size_t i = 0; i < ordered_.size(); ++i) {
        const int column = int(i) % columns_, row = int(i) / columns_;
        const int x = kSidePadding + int(column * (cell + kSpacing) + (cell - ProjectTile::kWidth) / 2);
        ordered_[i]->move(x, kHeaderHeight + row * (ProjectTile::kHeight + kTileBottomPadding));
    }
    const int needed = heightForWidth(width());
    if (minimumHeight() != needed) setMinimumHeight(needed);
}
