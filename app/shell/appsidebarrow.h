// How one row of the element sidebar looks, and where its parts lie: the kind
// symbol and the name (one hit area), the visibility eye, the background of its
// selection state, and in rename mode only a text field. The rows are painted,
// not widgets, so a long list costs what is in view.
#pragma once

#include <QAbstractItemDelegate>
#include <QRect>

class AppSideBar;

class AppSideBarRow : public QAbstractItemDelegate {
    Q_OBJECT
public:
    static constexpr int kFontSize = 14;
    static constexpr int kInsetTop = 5, kInsetLeading = 10, kInsetBottom = 5, kInsetTrailing = 10;
    static constexpr int kTrailingGap = 3;  // outside the background
    static constexpr int kSpacing = 8;
    static constexpr int kSymbolSize = 16;

    explicit AppSideBarRow(AppSideBar& sidebar);

    // The parts of a row that fills `row`.
    static QRect eyeRect(QRect const& row);
    static QRect renameFieldRect(QRect const& row);

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QSize sizeHint(QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

private:
    AppSideBar& sidebar_;
};
