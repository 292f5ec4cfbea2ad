// The element list as a list model: the controller's descriptions in order, one row
// each. A new list is compared with the shown one by element id, and the views hear
// only of the rows that came, went or changed, so a step that changes one element
// costs the list one row.
#pragma once

#include "bridge/elementdescription.h"

#include <QAbstractListModel>

#include <optional>
#include <unordered_map>

class SideBarModel : public QAbstractListModel {
    Q_OBJECT
public:
    using Item = std::shared_ptr<ElementDescription>;

    explicit SideBarModel(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = {}) const override;
    QVariant data(QModelIndex const& index, int role) const override;

    ElementDescriptions const& items() const { return items_; }
    Item const& item(int row) const { return items_[row]; }
    std::optional<int> rowOf(zp::ZephanId id) const;
    // The first row of the element, whatever its type and topology.
    std::optional<int> rowOfElement(uint32_t elementId) const;

    // Takes the controller's next list: null entries and repeated ids are left out.
    void setItems(ElementDescriptions const& next);
    // The row's description changed in place (a name being typed).
    void itemChanged(int row);

    // "Name_with_underscores:identifier", the row's accessible identity.
    static QString accessibleIdentity(ElementDescription const& item);

private:
    bool sameRowsInPlace(ElementDescriptions const& next) const;
    void moveRows(ElementDescriptions const& next);
    void takeContents(ElementDescriptions const& next);
    std::unordered_map<zp::ZephanId, int> const& rowsById() const;

    ElementDescriptions items_;
    // Built when first asked after a change of rows; a change of contents keeps it.
    mutable std::optional<std::unordered_map<zp::ZephanId, int>> rowsById_;
};
