// The "Projects" header over the tiles, newest first, in as many columns of at
// least 200 points as the width holds. Tiles are kept by project id across
// reloads, so an open rename and its typed text survive a rescan. From the keyboard
// the arrows move the selection among the tiles and Return, Enter or Space open the
// selected one, the Menu key and Shift+F10 open its menu and F2 its rename; a ring
// marks it while the keyboard is on the grid.
#pragma once

#include "app/projects/projecttile.h"

#include <QWidget>

#include <map>
#include <vector>

class QLabel;

class ProjectsGrid : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSidePadding = 25;
    static constexpr int kColumnMinimum = 200;
    static constexpr int kSpacing = 8;
    static constexpr int kTileBottomPadding = 20;

    ProjectsGrid(Projects& projects, BrowserState& state, QWidget* parent = nullptr);

    // Tiles in display order.
    std::vector<ProjectTile*> tiles() const { return ordered_; }
    ProjectTile* tile(QString const& id) const;
    int columnCount() const { return columns_; }
    // The selected project's tile; none while none is selected.
    ProjectTile* currentTile() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void select(ProjectTile* tile);
    // The tile the keyboard is on: the selected one, else the first; selected from now on.
    ProjectTile* markedForKeyboard();
    void sync();
    void relayout();
    int columnsFor(int width) const;

    Projects& projects_;
    BrowserState& state_;
    QLabel* header_;
    std::map<QString, ProjectTile*> tiles_;
    std::vector<ProjectTile*> ordered_;
    int columns_ = 1;
    // The ring shows for the keyboard, not for a click that gave the grid the focus.
    bool ringShown_ = false;
};
