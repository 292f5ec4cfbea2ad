/*
 * Draws and measures the sidebar's rows and supplies the field for a rename. Colours, font and the
 * items themselves come from the AppSideBar passed in: paint finds its item by the index's row
 * number in the sidebar's list, while the rename field takes its text from the model's EditRole.
 * The rectangles are worked out from the row's rectangle alone, so painting and geometry queries
 * agree. setModelData is not overridden and does nothing in the base class, so ending an edit
 * through the delegate does not store the new name.
 */
#include "app/shell/appsidebarrow.h"

#include "app/shell/appsidebar.h"
#include "app/shell/shellsymbols.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

namespace {

QRect innerRect(QRect const& row) {
    using R = AppSideBarRow;
    // A row 200 wide and 26 high at the origin gives an inner rectangle at (10, 5), 177 wide (200
    // - 10 - 13) and 16 high.
    return row.adjusted(R::kInsetLeading, R::kInsetTop, -(R::kInsetTrailing + R::kTrailingGap), -R::kInsetBottom);
}

// The rename field keeps the Return that ends the rename: passed on, it would reach the
// list, which by then has the keyboard back and would select the row.
class RenameField : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        QLineEdit::keyPressEvent(event);
        // This follows the base handler, which can leave the event ignored; accepting it earlier
        // could be undone there.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) event->accept();
    }
};

}  // namespace

AppSideBarRow::AppSideBarRow(AppSideBar& sidebar) : QAbstractItemDelegate(&sidebar), sidebar_(sidebar) {}

QRect AppSideBarRow::eyeRect(QRect const& row) {
    const QRect inner = innerRect(row);
    // QRect::right() is the last pixel inside, hence the + 1. With the 200 by 26 row the inner
    // right is 186 and the centre 12, so the eye starts at (171, 5) and ends flush with the inner
    // edge.
    return {inner.right() + 1 - kSymbolSize, inner.center().y() - kSymbolSize / 2 + 1, kSymbolSize, kSymbolSize};
}

QRect AppSideBarRow::renameFieldRect(QRect const& row) { return row.adjusted(0, 1, -kTrailingGap, -1); }

QSize AppSideBarRow::sizeHint(QStyleOptionViewItem const&, QModelIndex const&) const {
    const int content = std::max(sidebar_.fontMetrics().height(), kSymbolSize);
    return {120, kInsetTop + content + kInsetBottom};
}

void AppSideBarRow::paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const {
    // The sidebar's list may be shorter than the row asked for; such a row stays blank.
    if (!index.isValid() || index.row() >= sidebar_.items().size()) return;
    ElementDescription const& item = *sidebar_.items()[index.row()];
    // The rename field stands in this row, so nothing is painted behind it.
    if (sidebar_.isRenaming(item)) return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const QRect row = option.rect;
    if (const auto fill = sidebar_.background(item)) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(row).adjusted(0, 0, -kTrailingGap, 0), 5, 5);
        painter->fillPath(shape, *fill);
    }
    // The row the keyboard is on, while the list has it.
    if (option.state & QStyle::State_HasFocus) {
        painter->setPen(QPen(sidebar_.palette().color(QPalette::Highlight), 2));
        painter->setBrush(Qt::NoBrush);
        // The pen is 2 wide and centred on its path, so the inset of 1 keeps the ring inside the
        // background shape.
        painter->drawRoundedRect(QRectF(row).adjusted(1, 1, -kTrailingGap - 1, -1), 5, 5);
    }
    const QColor ink = sidebar_.textColor(item);
    const QRect inner = innerRect(row);
    paintShellSymbol(*painter, elementKindSymbol(item.zephanId().type),
                     QRectF(inner.left(), inner.center().y() - kSymbolSize / 2.0 + 1, kSymbolSize, kSymbolSize), ink);
    // One symbol and gap are taken off on each side, for the kind symbol and the eye. An inner
    // width of 177 leaves 129 for the name, from x 34 to 163, and 8 free before the eye at 171.
    const QRect text(inner.left() + kSymbolSize + kSpacing, inner.top(), inner.width() - 2 * (kSymbolSize + kSpacing),
                     inner.height());
    painter->setFont(sidebar_.font());
    painter->setPen(ink);
    painter->drawText(text, Qt::AlignLeading | Qt::AlignVCenter,
                      sidebar_.fontMetrics().elidedText(item.name(), Qt::ElideRight, text.width()));
    paintShellSymbol(*painter, item.visibilityMode() == 1 ? ShellSymbol::eye : ShellSymbol::eyeSlash,
                     QRectF(eyeRect(row)), ink);
    painter->restore();
}

QWidget* AppSideBarRow::createEditor(QWidget* parent, QStyleOptionViewItem const&, QModelIndex const&) const {
    auto* field = new RenameField(parent);
    field->setObjectName(QStringLiteral("renameField"));
    return field;
}

void AppSideBarRow::setEditorData(QWidget* editor, QModelIndex const& index) const {
    auto* field = qobject_cast<QLineEdit*>(editor);
    const QString name = index.data(Qt::EditRole).toString();
    // Setting the text again would move the cursor and drop the selection, so an unchanged name is
    // left alone.
    if (field && field->text() != name) field->setText(name);
}

void AppSideBarRow::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                         QModelIndex const&) const {
    editor->setGeometry(renameFieldRect(option.rect));
}
