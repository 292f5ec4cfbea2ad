/*
 * Keeps the shown rows and turns each new list into the smallest set of notices it can find
 * cheaply. setItems first checks whether the same ids stand in the same places; if so,
 * takeContents just swaps the descriptions. Otherwise moveRows tries one removed block, then one
 * small inserted block, then a general comparison that may end in a reset. The shown rows hold no
 * null and no repeated id, and the later steps depend on that. Outside a reset, takeContents comes
 * last, when both lists have equal length.
 */
#include "app/shell/sidebarmodel.h"

#include <unordered_set>

namespace {

// More scattered runs than this and one reset is cheaper than telling each.
constexpr int kMostRunsTold = 64;
// The largest block of new rows looked for by a plain scan of the shown ones.
constexpr int kMostRowsScanned = 8;

// Null equals nothing, not even null, so a list with null entries ends up in the general path that
// filters them out.
bool sameElement(SideBarModel::Item const& a, SideBarModel::Item const& b) {
    return a && b && a->zephanId() == b->zephanId();
}

// A difference in anything else is still stored by takeContents but raises no dataChanged.
bool sameContents(ElementDescription const& a, ElementDescription const& b) {
    return a.visibilityMode() == b.visibilityMode() && a.name() == b.name();
}

}  // namespace

SideBarModel::SideBarModel(QObject* parent) : QAbstractListModel(parent) {}

// A valid parent has no rows, as a flat list requires.
int SideBarModel::rowCount(QModelIndex const& parent) const { return parent.isValid() ? 0 : int(items_.size()); }

QVariant SideBarModel::data(QModelIndex const& index, int role) const {
    if (!index.isValid() || index.row() >= items_.size()) return {};
    ElementDescription const& entry = *items_[index.row()];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
        return entry.name();
    case Qt::AccessibleTextRole:
        return accessibleIdentity(entry);
    default:
        return {};
    }
}

QString SideBarModel::accessibleIdentity(ElementDescription const& item) {
    QString name = item.name();
    return name.replace(QLatin1Char(' '), QLatin1Char('_')) + QLatin1Char(':') + item.identifier();
}

// Fills the map in one pass on the first request and hands out the same one until it is reset. Do
// not keep the reference across a change of rows.
std::unordered_map<zp::ZephanId, int> const& SideBarModel::rowsById() const {
    if (!rowsById_) {
        rowsById_.emplace();
        rowsById_->reserve(std::size_t(items_.size()));
        for (int i = 0; i < items_.size(); ++i) rowsById_->emplace(items_[i]->zephanId(), i);
    }
    return *rowsById_;
}

std::optional<int> SideBarModel::rowOf(zp::ZephanId id) const {
    auto const& rows = rowsById();
    const auto found = rows.find(id);
    return found == rows.end() ? std::nullopt : std::optional(found->second);
}

// A plain scan, because the map is keyed by the whole id and cannot be searched by element id
// alone.
std::optional<int> SideBarModel::rowOfElement(uint32_t elementId) const {
    for (int i = 0; i < items_.size(); ++i)
        if (items_[i]->zephanId().elementId == elementId) return i;
    return std::nullopt;
}

void SideBarModel::itemChanged(int row) {
    if (row < 0 || row >= items_.size()) return;
    emit dataChanged(index(row), index(row));
}

bool SideBarModel::sameRowsInPlace(ElementDescriptions const& next) const {
    if (next.size() != items_.size()) return false;
    for (int i = 0; i < next.size(); ++i)
        if (!sameElement(items_[i], next[i])) return false;
    return true;
}

void SideBarModel::setItems(ElementDescriptions const& next) {
    if (sameRowsInPlace(next)) return takeContents(next);
    moveRows(next);
}

// Takes the new descriptions of rows that stand where they stood, telling each run of
// rows whose name or eye changed.
void SideBarModel::takeContents(ElementDescriptions const& next) {
    int runStart = -1;
    // Closes an open run that stops before row end. Changes in rows 2, 3 and 7 are told as 2 to 3
    // and 7 to 7.
    auto endRun = [&](int end) {
        if (runStart >= 0) emit dataChanged(index(runStart), index(end - 1));
        runStart = -1;
    };
    for (int i = 0; i < items_.size(); ++i) {
        // Compared before the old description is overwritten. When both pointers are the same
        // object, an edit made in place cannot be seen here; itemChanged() reports those.
        const bool changed = items_[i] != next[i] && !sameContents(*items_[i], *next[i]);
        items_[i] = next[i];
        if (changed && runStart < 0) runStart = i;
        if (!changed) endRun(i);
    }
    endRun(int(items_.size()));
}

void SideBarModel::moveRows(ElementDescriptions const& next) {
    const int shown = int(items_.size());
    int prefix = 0;
    while (prefix < shown && prefix < next.size() && sameElement(items_[prefix], next[prefix])) ++prefix;
    // The suffix stops where the prefix ended, so no row is counted in both.
    int suffix = 0;
    while (suffix < shown - prefix && suffix < next.size() - prefix &&
           sameElement(items_[shown - 1 - suffix], next[next.size() - 1 - suffix]))
        ++suffix;

    // One block gone, the rest in place.
    if (prefix + suffix == next.size()) {
        // Going from A B C D to A D gives prefix 1 and suffix 1, so rows 1 to 2 go. The range is
        // never empty, since setItems has already dealt with identical rows.
        beginRemoveRows({}, prefix, shown - suffix - 1);
        items_.remove(prefix, shown - suffix - prefix);
        // Dropped before endRemoveRows(), whose signal may lead a view to ask rowOf() for the new
        // numbers.
        rowsById_.reset();
        endRemoveRows();
        return takeContents(next);
    }
    // One small block come, the rest in place: its ids are new ones when a scan says so.
    const int added = int(next.size()) - prefix - suffix;
    // The limit keeps the scan below to eight passes over the shown rows, and no hash tables are
    // needed.
    if (prefix + suffix == shown && added <= kMostRowsScanned) {
        bool fresh = true;
        for (int i = prefix; i < prefix + added && fresh; ++i) {
            fresh = next[i] != nullptr;
            // An id already shown elsewhere, or repeated within the block, would break the rule of
            // one row per id, so such lists go to the general path.
            for (int j = 0; j < shown && fresh; ++j) fresh = !sameElement(items_[j], next[i]);
            for (int j = prefix; j < i && fresh; ++j) fresh = !sameElement(next[j], next[i]);
        }
        if (fresh) {
            beginInsertRows({}, prefix, prefix + added - 1);
            items_ = items_.first(prefix) + next.mid(prefix, added) + items_.sliced(prefix);
            rowsById_.reset();
            endInsertRows();
            return takeContents(next);
        }
    }

    // Anything else: each id once, in the new order.
    ElementDescriptions wanted;
    wanted.reserve(next.size());
    std::unordered_set<zp::ZephanId> wantedIds;
    wantedIds.reserve(std::size_t(next.size()));
    // The first entry of a repeated id wins.
    for (Item const& entry : next)
        if (entry && wantedIds.insert(entry->zephanId()).second) wanted.push_back(entry);
    rowsById();
    const auto shownRows = std::move(*rowsById_);  // stale once rows move: membership alone is read
    rowsById_.reset();

    // Rows gone, as runs from the back; the rows kept must keep their order.
    std::vector<std::pair<int, int>> gone;
    // Each run is stored as first and one past last. Going from A B C D E to A D yields (4, 5) and
    // then (1, 3).
    for (int i = shown - 1; i >= 0; --i) {
        if (wantedIds.contains(items_[i]->zephanId())) continue;
        if (!gone.empty() && gone.back().first == i + 1) gone.back().first = i;
        else gone.emplace_back(i, i + 1);
    }
    int runs = int(gone.size()), lastKept = -1;
    bool ordered = true;
    bool inRun = false;
    for (Item const& entry : wanted) {
        const auto found = shownRows.find(entry->zephanId());
        const bool kept = found != shownRows.end();
        if (kept) {
            // Kept rows must appear with rising old row numbers. Swapping A and B reads 1, then 0,
            // which clears ordered and leads to a reset, as moves are not told one by one.
            ordered = ordered && found->second > lastKept;
            lastKept = found->second;
        } else if (!inRun) {
            ++runs;
        }
        inRun = !kept;
    }
    if (!ordered || runs > kMostRunsTold) {
        beginResetModel();
        items_ = std::move(wanted);
        endResetModel();
        return;
    }
    // Working from the back, a removal leaves the row numbers of the runs still to come valid.
    for (auto [first, end] : gone) {
        beginRemoveRows({}, first, end - 1);
        items_.remove(first, end - first);
        endRemoveRows();
    }
    for (int i = 0; i < wanted.size();) {
        if (i < items_.size() && sameElement(items_[i], wanted[i])) {
            ++i;
            continue;
        }
        // Only kept rows remain and their order matches, so a mismatch here means wanted[i] is new
        // and the run holds at least one row. Without the order check, end could stay at i and the
        // loop would not advance.
        int end = i;
        while (end < wanted.size() && !shownRows.contains(wanted[end]->zephanId())) ++end;
        beginInsertRows({}, i, end - 1);
        items_ = items_.first(i) + wanted.mid(i, end - i) + items_.sliced(i);
        endInsertRows();
        i = end;
    }
    // Takes wanted rather than next, because next may hold nulls or repeats and its rows would not
    // line up.
    takeContents(wanted);
}
