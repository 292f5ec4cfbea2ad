// A map from tags to small values in one open-addressed array: tagging a body of
// thousands of faces, and letting it go again, allocates once instead of a heap node
// a tag, and a table that only grew is never rehashed smaller by asking for room.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <utility>
#include <vector>

namespace mk {

template <class Value> class TagMap {
public:
    using value_type = std::pair<int, Value>;

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TagMap::value_type;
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
    size_t capacity() const { return slots_.size(); }
    const_iterator begin() const { return {slots_.data(), slots_.data() + slots_.size()}; }
    const_iterator end() const { return {slots_.data() + slots_.size(), slots_.data() + slots_.size()}; }

    // Room for that many tags without growing; never makes the table smaller.
    void reserve(size_t n) {
        if (2 * n > slots_.size()) rehash(n);
    }
    void clear() {
        slots_.clear();
        shift_ = 61;
        size_ = 0;
        erased_ = 0;
    }

    const_iterator find(int tag) const {
        const value_type* slot = lookup(tag);
        return slot ? const_iterator(slot, slots_.data() + slots_.size()) : end();
    }
    const Value* get(int tag) const {
        const value_type* slot = lookup(tag);
        return slot ? &slot->second : nullptr;
    }
    Value* get(int tag) { return const_cast<Value*>(std::as_const(*this).get(tag)); }
    bool contains(int tag) const { return lookup(tag) != nullptr; }
    size_t count(int tag) const { return contains(tag) ? 1 : 0; }
    const Value& at(int tag) const {
        const value_type* slot = lookup(tag);
        if (!slot) throw std::out_of_range("not a tag of this table");
        return slot->second;
    }

    // Adds the tag unless it is there already; true when added.
    bool emplace(int tag, Value value) {
        if (contains(tag)) return false;
        insert(tag, value);
        return true;
    }
    Value& operator[](int tag) {
        if (Value* value = get(tag)) return *value;
        return insert(tag, Value{});
    }
    size_t erase(int tag) {
        auto* slot = const_cast<value_type*>(lookup(tag));
        if (!slot) return 0;
        slot->first = kErased;
        --size_;
        ++erased_;
        return 1;
    }
    // Erases every entry the predicate (tag, value) holds for; a table left mostly
    // erased is packed again, smaller.
    template <class Predicate> size_t eraseIf(Predicate&& erases) {
        size_t erased = 0;
        for (value_type& slot : slots_)
            if (slot.first > 0 && erases(slot.first, std::as_const(slot.second))) {
                slot.first = kErased;
                ++erased;
            }
        size_ -= erased;
        erased_ += erased;
        if (erased_ > size_) rehash(size_);
        return erased;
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

    Value& insert(int tag, Value value) {
        if (tag <= 0) throw std::invalid_argument("tags are positive");
        // At most half full, erased slots counted, so every probe ends at an empty one.
        // Mostly erased slots are packed at the same size rather than doubling it, so a
        // table whose tags come and go stays as large as its live tags need.
        if (2 * (size_ + erased_ + 1) > slots_.size())
            rehash(erased_ > size_ ? std::max(size_ + 1, slots_.size() / 2) : std::max(size_ + 1, slots_.size()));
        const size_t mask = slots_.size() - 1;
        size_t i = home(tag);
        while (slots_[i].first > 0) i = (i + 1) & mask;
        if (slots_[i].first == kErased) --erased_;
        slots_[i] = {tag, value};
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
        std::vector<value_type> old(capacity, value_type{kEmpty, Value{}});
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
