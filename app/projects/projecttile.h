// One tile of the grid: the project's thumbnail with its outline, the name pill
// (or the rename field while a rename is open on it), the date, and a spinner
// while the selected project is being opened. The first click selects, a click
// on the selected tile opens it (or closes an open rename). The tile keeps only
// the project's id and looks the project up in the list whenever it paints. A
// project another program has open carries an "In use" badge and offers no copy,
// rename or Bin.
#pragma once

#include "app/projects/browserstate.h"
#include "app/projects/projectnamefield.h"
#include "app/projects/projects.h"

#include <QTimer>
#include <QWidget>

class QMenu;
class QPainter;

class ProjectTile : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    static constexpr int kThumbnailHeight = 150;
    static constexpr int kHeight = 200;

    ProjectTile(Project const& project, Projects& projects, BrowserState& state, QWidget* parent = nullptr);

    QString const& docId() const { return docId_; }
    // None until the tile's first rename.
    ProjectNameField* renameField() const { return rename_; }
    // The project drawn now: the list's entry for the id, else the empty project.
    Project project() const;
    // The context menu, made afresh (shown by a right click).
    QMenu* makeContextMenu(QWidget* parent);
    // The context menu shown at a point of the screen, gone once it closes.
    void popUpMenu(QPoint globalPos);
    // Where the menu opens from the keyboard: over the thumbnail's middle.
    QPoint menuPlaceForKeyboard() const;
    void tap();
    // As the menu's Rename: selects the project and opens its name for editing, unless
    // another program has it open.
    void startRename();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void stateChanged();
    void refreshToolTip();
    void makeRenameField();
    bool isSelected() const { return state_.selectedProjectID() == docId_; }
    QRect pillRect(QString const& name) const;
    void paintInUseBadge(QPainter& painter) const;
    // Asked anew; a change the list missed is read again.
    bool openElsewhereNow();

    Projects& projects_;
    BrowserState& state_;
    QString docId_;
    ProjectNameField* rename_ = nullptr;
    QTimer spinner_;
    int spinnerAngle_ = 0;
};
