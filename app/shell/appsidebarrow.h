// One row of the element sidebar: the kind symbol and the name (one hit area),
// the visibility eye, the background of its selection state, and in rename mode
// only a text field. It hands every action to the sidebar.
#pragma once

#include "app/shell/appsidebar.h"
#include "app/shell/colordrop.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <optional>


// The eye: a click hides or shows the element without selecting it.
class VisibilityEye : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int kSize = 16;
    explicit VisibilityEye(QWidget* parent = nullptr);
    void setLook(bool visible, QColor const& color);
    bool showsVisible() const { return visible_; }
    QSize sizeHint() const override { return {kSize, kSize}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool visible_ = true;
    QColor color_;
};

class AppSideBarRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFontSize = 14;
    static constexpr int kInsetTop = 5, kInsetLeading = 10, kInsetBottom = 5, kInsetTrailing = 10;
    static constexpr int kTrailingGap = 3;  // outside the background
    static constexpr int kSpacing = 8;

    AppSideBarRow(AppSideBar& sidebar, AppSideBar::Item item, QWidget* parent = nullptr);

    AppSideBar::Item const& item() const { return item_; }
    // A new description of the same element (the engine's next list).
    void setItem(AppSideBar::Item item);
    AppSideBar::SelectionStyle selectionStatus() const { return status_; }
    void setSelectionStatus(AppSideBar::SelectionStyle status);
    bool isRenaming() const { return renameField_ != nullptr; }
    void setRenaming(bool renaming);
    VisibilityEye* eye() const { return eye_; }
    QLineEdit* renameField() const { return renameField_; }
    // The background colour the row shows now; none when clear.
    std::optional<QColor> background() const;
    QColor textColor() const;
    // Re-reads the name, the eye and the colours.
    void refresh();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool hovered() const;
    void layoutChildren();

    AppSideBar& sidebar_;
    AppSideBar::Item item_;
    AppSideBar::SelectionStyle status_ = AppSideBar::SelectionStyle::unselected;
    VisibilityEye* eye_;
    QPointer<QLineEdit> renameField_;
    ColorDropDelegate drop_;
    bool pressed_ = false;
};
