#include "shortsymbolindex.h"

namespace MS {

bool ShortSymbolIndex::Fits(std::string_view symbol)
{
    if (symbol.empty() || symbol.size() > 3)
        return false;
    for (const char c : symbol)
        if (static_cast<unsigned char>(c) == 0 || static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

// The bytes side by side; a symbol of non-zero bytes never gives key 0.
std::uint32_t ShortSymbolIndex::Key(std::string_view symbol)
{
    std::uint32_t key = 0;
    for (const char c : symbol)
        key = key << 8 | static_cast<unsigned char>(c);
    return key;
}

bool ShortSymbolIndex::Add(std::string_view symbol, int row)
{
    if (!Fits(symbol) || row < 0 || row > MaxRows || used_ >= Slots / 2)
        return false;
    const std::uint32_t key = Key(symbol);
    for (size_t slot = Slot(key);; slot = (slot + 1) & (Slots - 1)) {
        Entry &entry = entries_[slot];
        if (entry.key == key)
            return true; // an earlier row has it
        if (entry.key == 0) {
            entry = Entry{key, static_cast<std::int16_t>(row)};
            ++used_;
            return true;
        }
    }
}

int ShortSymbolIndex::Find(std::string_view symbol) const
{
    if (!Fits(symbol))
        return NotFound;
    const std::uint32_t key = Key(symbol);
    for (size_t slot = Slot(key);; slot = (slot + 1) & (Slots - 1)) {
        const Entry &entry = entries_[slot];
        if (entry.key == key)
            return entry.row;
        if (entry.key == 0)
            return NotFound;
    }
}

} // namespace MS
