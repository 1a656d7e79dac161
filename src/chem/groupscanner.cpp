#include "groupscanner.h"

namespace MS {

GroupScanner::GroupScanner(const std::string &text)
    : text_(text), opens_(text.size() + 1, 0), closes_(text.size() + 1, 0),
      nextOpen_(text.size() + 1, None), match_(text.size(), None)
{
    std::vector<size_t> pending;
    for (size_t i = 0; i < text.size(); ++i) {
        opens_[i + 1] = opens_[i] + (text[i] == '(');
        closes_[i + 1] = closes_[i] + (text[i] == ')');
        if (text[i] == '(') {
            pending.push_back(i);
        } else if (text[i] == ')' && !pending.empty()) {
            match_[pending.back()] = i;
            pending.pop_back();
        }
    }
    for (size_t i = text.size(); i-- > 0;)
        nextOpen_[i] = text[i] == '(' ? i : nextOpen_[i + 1];
}

size_t GroupScanner::GroupClose(size_t from, size_t open, size_t to) const
{
    if (Closes(from, open) == 0) {
        // Nothing but plain text before the first "(": its partner closes it.
        const size_t close = match_[open];
        return close < to ? close : None;
    }
    // Stray ")" before the first "(" shift the depth; walk it out. Such a text
    // always fails, so this runs at most once per parse.
    int depth = -Closes(from, open);
    for (size_t i = open; i < to; ++i) {
        if (text_[i] == '(') {
            ++depth;
        } else if (text_[i] == ')') {
            if (depth == 1)
                return i;
            --depth;
        }
    }
    return None;
}

size_t GroupScanner::FirstUnpaired() const
{
    int depth = 0;
    for (size_t i = 0; i < text_.size(); ++i) {
        if (text_[i] == '(')
            ++depth;
        else if (text_[i] == ')' && depth-- == 0)
            return i;
    }
    for (size_t i = 0; i < text_.size(); ++i)
        if (text_[i] == '(' && match_[i] == None)
            return i;
    return None;
}

} // namespace MS
