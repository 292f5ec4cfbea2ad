// The sidebar's list model: a new element list is compared with the shown one by
// element id, and views hear only of the rows that came, went or changed.
#include "app/shell/sidebarmodel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Item = SideBarModel::Item;

// An empty name is replaced by one made from the id, so two calls with the same id give separate
// objects with equal content. That lets a test tell "same content" from "same object".
Item element(uint32_t id, QString name = {}, uint8_t visible = 1) {
    if (name.isEmpty()) name = QStringLiteral("Body %1").arg(id);
    return std::make_shared<ElementDescription>(name, zp::ZephanId(6, id, 0), visible);
}

ElementDescriptions elements(std::initializer_list<uint32_t> ids) {
    ElementDescriptions list;
    for (uint32_t id : ids) list << element(id);
    return list;
}

// Each row is dereferenced without a check, so this relies on the model having dropped null
// entries.
std::vector<uint32_t> idsOf(SideBarModel const& model) {
    std::vector<uint32_t> ids;
    for (int i = 0; i < model.rowCount(); ++i) ids.push_back(model.item(i)->zephanId().elementId);
    return ids;
}

// What a view heard, in order: "+first-last", "-first-last", "~first-last", "reset".
class Heard {
public:
    // The lambdas capture this and are connected without a context object, so they stay attached
    // for as long as the model lives. A Heard must therefore stay where it was built, and the
    // model must not change once it is gone.
    explicit Heard(SideBarModel& model) {
        QObject::connect(&model, &QAbstractItemModel::rowsInserted, [this](QModelIndex const&, int a, int b) {
            said.push_back(QStringLiteral("+%1-%2").arg(a).arg(b));
        });
        QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [this](QModelIndex const&, int a, int b) {
            said.push_back(QStringLiteral("-%1-%2").arg(a).arg(b));
        });
        QObject::connect(&model, &QAbstractItemModel::dataChanged,
                         [this](QModelIndex const& a, QModelIndex const& b) {
                             said.push_back(QStringLiteral("~%1-%2").arg(a.row()).arg(b.row()));
                         });
        QObject::connect(&model, &QAbstractItemModel::modelReset, [this] { said.push_back(QStringLiteral("reset")); });
    }
    QStringList said;
};

}  // namespace

TEST(SideBarModel, ANewListTellsOnlyTheRowsThatCameWentOrChanged) {
    struct Case {
        char const* what;
        ElementDescriptions before, after;
        std::vector<uint32_t> rows;
        QStringList said;
    };
    ElementDescriptions renamed = elements({1, 2, 3, 4});
    renamed[2] = element(3, QStringLiteral("Arm"));
    ElementDescriptions hidden = elements({1, 2, 3, 4});
    // The empty name falls back to the default one, so these two elements differ from the old ones
    // in visibility alone.
    hidden[1] = element(2, {}, 0);
    hidden[2] = element(3, {}, 0);
    ElementDescriptions withNulls = elements({1, 2});
    withNulls.insert(1, nullptr);
    // The order of the notices matters, since a view applies each to the rows it has at that
    // moment. In "scattered", 5, 3 and 1 leave from the bottom up, so rows 4, 2 and 0 are still
    // their old numbers. That leaves 2, 4; then 7 goes in at row 0 and 8 at row 3, from the top
    // down, so these are already the final row numbers.
    const Case cases[] = {
        {"the same list again, new objects", elements({1, 2, 3, 4}), elements({1, 2, 3, 4}), {1, 2, 3, 4}, {}},
        {"one name", elements({1, 2, 3, 4}), renamed, {1, 2, 3, 4}, {"~2-2"}},
        {"two eyes side by side", elements({1, 2, 3, 4}), hidden, {1, 2, 3, 4}, {"~1-2"}},
        {"one appended", elements({1, 2, 3}), elements({1, 2, 3, 4}), {1, 2, 3, 4}, {"+3-3"}},
        {"one inserted", elements({1, 2, 3}), elements({1, 9, 2, 3}), {1, 9, 2, 3}, {"+1-1"}},
        {"first list", {}, elements({1, 2}), {1, 2}, {"+0-1"}},
        {"one removed", elements({1, 2, 3}), elements({1, 3}), {1, 3}, {"-1-1"}},
        {"all removed", elements({1, 2, 3}), {}, {}, {"-0-2"}},
        {"scattered", elements({1, 2, 3, 4, 5}), elements({7, 2, 4, 8}), {7, 2, 4, 8},
         {"-4-4", "-2-2", "-0-0", "+0-0", "+3-3"}},
        {"a new order", elements({1, 2, 3}), elements({3, 1, 2}), {3, 1, 2}, {"reset"}},
        {"repeats and nulls left out", elements({1}), elements({1, 2, 2, 1}), {1, 2}, {"+1-1"}},
        {"a null among the new", elements({1}), withNulls, {1, 2}, {"+1-1"}},
    };
    for (Case const& c : cases) {
        SideBarModel model;
        model.setItems(c.before);
        // Attached after the first list is loaded, so only the step from before to after is
        // recorded.
        Heard heard(model);
        model.setItems(c.after);
        EXPECT_EQ(idsOf(model), c.rows) << c.what;
        EXPECT_EQ(heard.said, c.said) << c.what;
        // The lookup by id must agree with the row order after each kind of change, including for
        // rows that merely shifted.
        for (int i = 0; i < model.rowCount(); ++i)
            EXPECT_EQ(model.rowOf(model.item(i)->zephanId()), i) << c.what;
    }
}

TEST(SideBarModel, RowsShowTheNewDescriptionsAndTheirIdentity) {
    SideBarModel model;
    model.setItems(elements({1, 2}));
    ElementDescriptions next = elements({1, 2});
    next[0] = element(1, QStringLiteral("Bracket arm"), 0);
    model.setItems(next);
    EXPECT_EQ(model.item(0), next[0]) << "the new object is kept, so a rename writes into the controller's list";
    // This compares pointers: element 2 looks the same in both lists, yet its row must still take
    // over the new object.
    EXPECT_EQ(model.item(1), next[1]);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), "Bracket arm");
    EXPECT_EQ(first.data(Qt::ToolTipRole).toString(), "Bracket arm");
    // The space in the name becomes an underscore, and the three numbers of the id follow the
    // colon.
    EXPECT_EQ(first.data(Qt::AccessibleTextRole).toString(), "Bracket_arm:6-1-0");
    EXPECT_EQ(model.rowOfElement(2), 1);
    EXPECT_EQ(model.rowOfElement(5), std::nullopt);
}

TEST(SideBarModel, ManyScatteredChangesResetOnce) {
    ElementDescriptions before, after;
    for (uint32_t i = 1; i <= 1000; ++i) {
        before << element(i);
        // Only odd ids survive, so the 500 even ones form 500 separate one-row gaps; one reset is
        // expected in place of that many removals.
        if (i % 2) after << element(i);
    }
    SideBarModel model;
    model.setItems(before);
    Heard heard(model);
    model.setItems(after);
    EXPECT_EQ(heard.said, QStringList{"reset"});
    EXPECT_EQ(model.rowCount(), 500);
    // Row r holds id 2r + 1, so 999 sits in the last row, 499.
    EXPECT_EQ(model.rowOf(zp::ZephanId(6, 999, 0)), 499);
}
