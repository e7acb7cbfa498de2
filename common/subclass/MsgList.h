#pragma once
// The message lists of the subclassing engine. Portable: no Windows headers.
// A list's count is 0 (dispatch nothing), -1 (every message) or the number of
// entries in use; a removed entry holds 0 and is reused by the next add.
#include <cstdint>
#include <vector>

namespace tavrin::subclass {

constexpr int WhenAfter = 1;
constexpr int WhenBefore = 2;
constexpr int32_t AllMessages = -1;

class MsgList {
public:
    void Add(int32_t msg) {
        if (msg == AllMessages) { count_ = -1; return; }
        // A list that already takes every message stays so.
        if (count_ < 0) return;
        for (int32_t i = 0; i < count_; ++i)
            if (entries_[static_cast<size_t>(i)] == msg) return;
        for (int32_t i = 0; i < count_; ++i) {
            if (entries_[static_cast<size_t>(i)] == 0) { entries_[static_cast<size_t>(i)] = msg; return; }
        }
        ++count_;
        entries_.resize(static_cast<size_t>(count_));
        entries_.back() = msg;
    }
    void Remove(int32_t msg) {
        if (msg == AllMessages) { count_ = 0; return; }
        if (count_ <= 0) return;
        for (int32_t i = 0; i < count_; ++i) {
            if (entries_[static_cast<size_t>(i)] == msg) { entries_[static_cast<size_t>(i)] = 0; return; }
        }
    }
    bool Matches(uint32_t msg) const {
        if (count_ == 0) return false;
        if (count_ < 0) return true;
        for (int32_t i = 0; i < count_; ++i)
            if (static_cast<uint32_t>(entries_[static_cast<size_t>(i)]) == msg && msg != 0) return true;
        return false;
    }
    void Clear() { count_ = 0; entries_.clear(); }
    int32_t Count() const { return count_; }
    const std::vector<int32_t>& Entries() const { return entries_; }

private:
    int32_t count_ = 0;
    std::vector<int32_t> entries_;
};

}  // namespace tavrin::subclass
