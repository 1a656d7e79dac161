/*
 * Inserts symbols into an open-addressed table by linear probing.
 */
#include "shortsymbolindex.h"

namespace MS {

bool ShortSymbolIndex::Add(std::string_view symbol, int row)
{
    // Refusing at half full keeps empty slots in the table, and these end the probe loops here and
    // in Find.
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

} // namespace MS
