#pragma once

namespace Quorvel {
class TIniFile;
}

namespace Quorvel::History {

// Whether issued forms are kept and for how long; section [History] of the
// user's settings file.
struct THistorySettings {
    static constexpr int DefaultMaxAgeDays = 730;

    bool Keep = true;
    int MaxAgeDays = DefaultMaxAgeDays;

    static THistorySettings Read(TIniFile &settings);
    void Write(TIniFile &settings) const;
};

} // namespace Quorvel::History
