#pragma once

#include <cstdint>
#include <string>

namespace MS {

// The fixed-point texts of the display rules (FormulaDisplay) in the C
// locale's digits, made with integer arithmetic instead of Qt's number
// formatting: long command-line outputs write millions of them.
class FixedPointText
{
public:
    // Appends `value` rounded to `precision` significant digits, then to
    // `decimals` places. False, and nothing appended, where only the display
    // rules can say it: negative, not finite, 10^precision or more, or ties,
    // which the rules round up where the C++ library rounds to even.
    static bool Append(std::string &out, double value, int precision, int decimals);

private:
    enum class Rounding { Done, Tie, OutOfReach };
    // The value rounded to `precision` significant digits, m·10^(exponent -
    // precision + 1), with no error; Tie when it lies right between two.
    static Rounding RoundExactly(double value, int precision, std::uint64_t &m, int &exponent);
    // The general way, through the exact binary value.
    static bool AppendExactly(std::string &out, double value, int precision, int decimals);
};

} // namespace MS
