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

    // The row of the symbol, or NotFound.
    int Find(std::string_view symbol) const;

    // Whether Find can answer for this symbol at all.
    static bool Fits(std::string_view symbol);

private:
    static constexpr size_t Slots = 1024; // a power of two, well above the number of elements
    static std::uint32_t Key(std::string_view symbol);
    static size_t Slot(std::uint32_t key) { return (key * 2654435761u) >> 22 & (Slots - 1); }

    struct Entry {
        std::uint32_t key = 0; // 0: empty slot
        std::int16_t row = 0;
    };
    std::array<Entry, Slots> entries_{};
    size_t used_ = 0;
};

} // namespace MS
