// From the tags of a body's faces, edges, vertices and loops to where they sit: one
// open-addressed array instead of a heap node a tag, so that tagging a received body
// of thousands of faces, and letting it go again, allocates once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mk {

enum class Kind;

struct SubRef {
    Kind kind;
    int index;  // 1-based, in TopExp::MapShapes order of that kind
};

class SubTagIndex {
public:
    using value_type = std::pair<int, SubRef>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SubTagIndex::value_type;
        using difference_type = std::ptrdiff_t;
        using pointer = const value_type*;
        using reference = const value_type&;
        const_iterator(const value_type* at, const value_type* end) : at_(at), end_(end) { skip(); }
        reference operator*() const { return *at_; }
        pointer operator->() const { return at_; }
        const_iterator& operator++() {
            ++at_;
            skip();
            return *this;
        }
        bool operator==(const const_iterator& other) const { return at_ == other.at_; }

    private:
        void skip() {
            while (at_ != end_ && at_->first <= 0) ++at_;
        }
        const value_type* at_;
        const value_type* end_;
    };

    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

    // Room for that many tags without growing.
    void reserve(size_t n) {
        if (2 * n > slots_.size()) rehash(n);
    }

    const_iterator find(int tag) const {
        const value_type* slot = lookup(tag);
        return slot ? const_iterator(slot, slots_.data() + slots_.size()) : end();
    }
    bool contains(int tag) const { return lookup(tag) != nullptr; }
    size_t count(int tag) const { return contains(tag) ? 1 : 0; }
    const SubRef& at(int tag) const {
        const value_type* slot = lookup(tag);
        if (!slot) throw std::out_of_range("not a tag of this body");
        return slot->second;
    }

    // Adds the tag unless it is there already; true when added.
    bool emplace(int tag, SubRef ref) {
        if (contains(tag)) return false;
        insert(tag, ref);
        return true;
    }
    SubRef& operator[](int tag) {
        if (value_type* slot = const_cast<value_type*>(lookup(tag))) return slot->second;
        return insert(tag, SubRef{});
    }
    size_t erase(int tag) {
        auto* slot = const_cast<value_type*>(lookup(tag));
        if (!slot) return 0;
        slot->first = kErased;
        --size_;
        ++erased_;
        return 1;
    }

private:
    static constexpr int kEmpty = 0, kErased = -1;  // tags are positive

    size_t home(int tag) const { return size_t((uint64_t(uint32_t(tag)) * 0x9E3779B97F4A7C15ull) >> shift_); }

    const value_type* lookup(int tag) const {
        if (slots_.empty() || tag <= 0) return nullptr;
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(tag);; i = (i + 1) & mask) {
            const value_type& slot = slots_[i];
            if (slot.first == tag) return &slot;
            if (slot.first == kEmpty) return nullptr;
        }
    }

    SubRef& insert(int tag, SubRef ref) {
        if (tag <= 0) throw std::invalid_argument("tags are positive");
        // At most half full, erased slots counted, so every probe ends at an empty one.
        if (2 * (size_ + erased_ + 1) > slots_.size()) rehash(std::max(size_ + 1, slots_.size()));
        const size_t mask = slots_.size() - 1;
        size_t i = home(tag);
        while (slots_[i].first > 0) i = (i + 1) & mask;
        if (slots_[i].first == kErased) --erased_;
        slots_[i] = {tag, ref};
        ++size_;
        return slots_[i].second;
    }

    void rehash(size_t n) {
        size_t capacity = 8;
        unsigned bits = 3;
        while (capacity < 2 * n) {
            capacity *= 2;
            ++bits;
        }
        std::vector<value_type> old(capacity, value_type{kEmpty, SubRef{}});
        old.swap(slots_);
        shift_ = 64 - bits;
        size_ = 0;
        erased_ = 0;
        for (const value_type& slot : old)
            if (slot.first > 0) insert(slot.first, slot.second);
    }

    std::vector<value_type> slots_;
    unsigned shift_ = 61;
    size_t size_ = 0, erased_ = 0;
};

}  // namespace mk
