#pragma once
// List order of the item store as blocks of positions, so that "the item at place k"
// and "the place of position p" cost O(sqrt n) instead of a walk along the chain.
// Portable: no Windows headers.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavrin::listview {

class OrderIndex {
public:
    static constexpr size_t kBlock = 512;

    void Clear() {
        blocks_.clear();
        seq_.clear();
        blockOf_.clear();
        slot_.clear();
        size_ = 0;
    }
    int32_t Size() const { return size_; }

    void PushBack(int32_t p) {
        if (seq_.empty() || blocks_[static_cast<size_t>(seq_.back())].size() >= kBlock) NewBlockAtEnd();
        const int32_t b = seq_.back();
        Grow(p);
        blockOf_[static_cast<size_t>(p)] = b;
        blocks_[static_cast<size_t>(b)].push_back(p);
        ++size_;
    }

    // prev 0 inserts at the front.
    void InsertAfter(int32_t prev, int32_t p) {
        Grow(p);
        int32_t b;
        size_t at;
        if (prev <= 0) {
            if (seq_.empty()) { PushBack(p); return; }
            b = seq_.front();
            at = 0;
        } else {
            b = blockOf_[static_cast<size_t>(prev)];
            auto& v = blocks_[static_cast<size_t>(b)];
            at = IndexIn(v, prev) + 1;
        }
        auto& v = blocks_[static_cast<size_t>(b)];
        v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), p);
        blockOf_[static_cast<size_t>(p)] = b;
        ++size_;
        if (v.size() > 2 * kBlock) Split(b);
    }

    void Erase(int32_t p) {
        if (p <= 0 || static_cast<size_t>(p) >= blockOf_.size()) return;
        const int32_t b = blockOf_[static_cast<size_t>(p)];
        if (b < 0) return;
        auto& v = blocks_[static_cast<size_t>(b)];
        v.erase(v.begin() + static_cast<std::ptrdiff_t>(IndexIn(v, p)));
        blockOf_[static_cast<size_t>(p)] = -1;
        --size_;
        if (v.empty()) {
            seq_.erase(seq_.begin() + slot_[static_cast<size_t>(b)]);
            Renumber();
        }
    }

    // Position at 0-based rank k, 0 when out of range.
    int32_t At(int32_t k) const {
        if (k < 0 || k >= size_) return 0;
        for (int32_t b : seq_) {
            const auto& v = blocks_[static_cast<size_t>(b)];
            if (static_cast<size_t>(k) < v.size()) return v[static_cast<size_t>(k)];
            k -= static_cast<int32_t>(v.size());
        }
        return 0;
    }

    // 0-based rank of position p, -1 when p is not in the list.
    int32_t Rank(int32_t p) const {
        if (p <= 0 || static_cast<size_t>(p) >= blockOf_.size()) return -1;
        const int32_t b = blockOf_[static_cast<size_t>(p)];
        if (b < 0) return -1;
        int32_t r = 0;
        const int32_t s = slot_[static_cast<size_t>(b)];
        for (int32_t i = 0; i < s; ++i) r += static_cast<int32_t>(blocks_[static_cast<size_t>(seq_[static_cast<size_t>(i)])].size());
        return r + static_cast<int32_t>(IndexIn(blocks_[static_cast<size_t>(b)], p));
    }

private:
    static size_t IndexIn(const std::vector<int32_t>& v, int32_t p) {
        for (size_t i = 0; i < v.size(); ++i)
            if (v[i] == p) return i;
        return v.size();
    }
    void Grow(int32_t p) {
        if (static_cast<size_t>(p) >= blockOf_.size()) blockOf_.resize(static_cast<size_t>(p) + 1, -1);
    }
    void NewBlockAtEnd() {
        blocks_.emplace_back();
        blocks_.back().reserve(kBlock);
        slot_.push_back(static_cast<int32_t>(seq_.size()));
        seq_.push_back(static_cast<int32_t>(blocks_.size() - 1));
    }
    void Split(int32_t b) {
        auto& v = blocks_[static_cast<size_t>(b)];
        std::vector<int32_t> tail(v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
        v.resize(v.size() / 2);
        blocks_.push_back(std::move(tail));
        const int32_t nb = static_cast<int32_t>(blocks_.size() - 1);
        for (int32_t p : blocks_.back()) blockOf_[static_cast<size_t>(p)] = nb;
        slot_.push_back(0);
        seq_.insert(seq_.begin() + slot_[static_cast<size_t>(b)] + 1, nb);
        Renumber();
    }
    void Renumber() {
        for (size_t i = 0; i < seq_.size(); ++i) slot_[static_cast<size_t>(seq_[i])] = static_cast<int32_t>(i);
    }

    std::vector<std::vector<int32_t>> blocks_;  // by block id
    std::vector<int32_t> seq_;                   // block ids in list order
    std::vector<int32_t> slot_;                  // block id -> index in seq_
    std::vector<int32_t> blockOf_;               // position -> block id, -1 when not listed
    int32_t size_ = 0;
};

}  // namespace tavrin::listview
