#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace MS {

// Table rows of element symbols of up to three ASCII characters, found
// without hashing strings or following list nodes: the formula parser asks
// several times for every symbol it reads. The first row of a symbol wins.
class ShortSymbolIndex
{
public:
    static constexpr int NotFound = -1;
    static constexpr int MaxRows = 32767;

    // False when the symbol cannot be kept here (too long, not ASCII, or no
    // room left); look such a symbol up elsewhere.
    bool Add(std::string_view symbol, int row);

    // The row of the symbol, or NotFound. Inline: the parser's hot path.
    int Find(std::string_view symbol) const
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

    // Whether Find can answer for this symbol at all.
    static bool Fits(std::string_view symbol)
    {
        if (symbol.empty() || symbol.size() > 3)
            return false;
        for (const char c : symbol)
            if (c == 0 || static_cast<unsigned char>(c) >= 0x80)
                return false;
        return true;
    }

private:
    static constexpr size_t Slots = 1024; // a power of two, well above the number of elements

    // The bytes side by side; a symbol of non-zero bytes never gives key 0.
    static std::uint32_t Key(std::string_view symbol)
    {
        std::uint32_t key = 0;
        for (const char c : symbol)
            key = key << 8 | static_cast<unsigned char>(c);
        return key;
    }

    static size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 22 & (Slots - 1); }

    struct Entry {
        std::uint32_t key = 0; // 0: empty slot
        std::int16_t row = 0;
    };
    std::array<Entry, Slots> entries_{};
    size_t used_ = 0;
};

} // namespace MS
