#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace MS {

// Answers the parenthesis questions of the formula parser in constant time
// for any stretch of the cleaned text, so that deeply nested groups cost
// linear time instead of one pass over the text per level.
class GroupScanner
{
public:
    static constexpr size_t None = static_cast<size_t>(-1);

    explicit GroupScanner(const std::string &text);

    int Opens(size_t from, size_t to) const { return opens_[to] - opens_[from]; }
    int Closes(size_t from, size_t to) const { return closes_[to] - closes_[from]; }
    // First "(" at or after the position, or None.
    size_t NextOpen(size_t from) const { return nextOpen_[from]; }

    // The ")" that brings the depth, counted from `from` on, from 1 back to 0
    // (None when there is none before `to`).
    size_t GroupClose(size_t from, size_t open, size_t to) const;

    // The first ")" that closes nothing, else the first "(" left open; None
    // when every parenthesis has its partner.
    size_t FirstUnpaired() const;

private:
    const std::string &text_;
    std::vector<int> opens_;
    std::vector<int> closes_;
    std::vector<size_t> nextOpen_;
    std::vector<size_t> match_;
};

} // namespace MS
