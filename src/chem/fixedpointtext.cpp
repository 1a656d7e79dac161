#include "fixedpointtext.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace MS {

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int MaxWidePower = 22; // 10^22 times a 53-bit mantissa still fits in 128 bits

constexpr std::array<Wide, MaxWidePower + 1> widePowers = [] {
    std::array<Wide, MaxWidePower + 1> powers{};
    Wide power = 1;
    for (Wide &entry : powers) {
        entry = power;
        power *= 10;
    }
    return powers;
}();

// 10^exponent for 0 <= exponent <= 19.
std::uint64_t powerOfTen(int exponent)
{
    return static_cast<std::uint64_t>(widePowers[static_cast<size_t>(exponent)]);
}

// True when m·10^k is exactly `value`. Such a decimal is a binary fraction
// only when the fives of 10^k cancel against m; then it is compared as the
// double it is (an odd number times a power of two).
bool equalsDecimal(double value, std::uint64_t m, int k)
{
    int twos = k; // m·10^k = m·5^k·2^k
    for (; m != 0 && m % 2 == 0; m /= 2)
        ++twos;
    for (; k > 0; --k) {
        if (m > std::numeric_limits<std::uint64_t>::max() / 5)
            return false;
        m *= 5;
    }
    for (; k < 0; ++k) {
        if (m % 5 != 0)
            return false;
        m /= 5;
    }
    if (m >= (std::uint64_t{1} << 53) || twos < -1074)
        return false; // more bits than a double holds
    return std::ldexp(static_cast<double>(m), twos) == value;
}

// The scientific text d.ddd…e±XX of `value` with `digits` digits after the
// point, as the integer of all its digits and its exponent.
struct Scientific {
    std::uint64_t digits = 0;
    int exponent = 0;
};

Scientific scientific(double value, int digits)
{
    char text[64];
    const char *end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, digits).ptr;
    Scientific result;
    for (int i = 0; i <= digits + 1; ++i)
        if (i != 1)
            result.digits = result.digits * 10 + static_cast<std::uint64_t>(text[i] - '0');
    const char *exponentText = text + digits + 3; // after "e"
    std::from_chars(exponentText + 1, end, result.exponent);
    if (*exponentText == '-')
        result.exponent = -result.exponent;
    return result;
}

// True when `value`, written exactly, ends in a 5 right after its first
// `digits` significant digits.
bool tiesAtDigits(double value, int digits)
{
    const Scientific text = scientific(value, digits);
    return text.digits % 10 == 5 && equalsDecimal(value, text.digits, text.exponent - digits);
}

// q / 10^decimals with `decimals` places.
void appendScaled(std::string &out, std::uint64_t q, int decimals)
{
    const std::uint64_t unit = powerOfTen(decimals);
    char text[32];
    out.append(text, std::to_chars(text, text + sizeof text, q / unit).ptr);
    if (decimals == 0)
        return;
    out += '.';
    char *end = std::to_chars(text, text + sizeof text, q % unit).ptr;
    out.append(static_cast<size_t>(decimals - (end - text)), '0');
    out.append(text, end);
}

} // namespace

bool FixedPointText::AppendExactly(std::string &out, double value, int precision, int decimals)
{
    if (tiesAtDigits(value, precision))
        return false;
    char text[64];
    auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, precision - 1).ptr;
    double rounded = 0;
    std::from_chars(text, end, rounded);
    if (rounded >= static_cast<double>(powerOfTen(precision)))
        return false;
    const long double scaled = static_cast<long double>(rounded) * static_cast<long double>(powerOfTen(decimals));
    if (scaled - std::floor(scaled) == 0.5L)
        return false;
    end = std::to_chars(text, text + sizeof text, rounded, std::chars_format::fixed, decimals).ptr;
    out.append(text, end);
    return true;
}

// The value's own bits give its rounding to `precision` digits exactly:
// value = mantissa·2^-shift, so mantissa·10^k splits at bit `shift` into the
// digits and an exact remainder. Values too small for 10^k to fit in 128 bits
// with the mantissa take the general way.
FixedPointText::Rounding FixedPointText::RoundExactly(double value, int precision, std::uint64_t &m, int &exponent)
{
    const auto bits = std::bit_cast<std::uint64_t>(value);
    const int biasedExponent = static_cast<int>(bits >> 52 & 0x7ff);
    if (biasedExponent == 0)
        return Rounding::OutOfReach; // zero or subnormal
    const std::uint64_t mantissa = (bits & ((std::uint64_t{1} << 52) - 1)) | std::uint64_t{1} << 52;
    const int shift = 1075 - biasedExponent; // value = mantissa·2^-shift
    if (shift < 1 || shift > 127)
        return Rounding::OutOfReach;
    // log10(2) times the binary exponent: the decimal exponent or one below it.
    int decimalExponent = static_cast<int>(std::floor((52 - shift) * 0.30102999566398120));
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int k = precision - 1 - decimalExponent;
        if (k < 0 || k > MaxWidePower)
            return Rounding::OutOfReach;
        const Wide scaled = Wide{mantissa} * widePowers[static_cast<size_t>(k)];
        const Wide digits = scaled >> shift;
        if (digits >= powerOfTen(precision)) {
            ++decimalExponent;
            continue;
        }
        if (digits < powerOfTen(precision - 1)) {
            --decimalExponent;
            continue;
        }
        const Wide rest = scaled - (digits << shift);
        const Wide half = Wide{1} << (shift - 1);
        if (rest == half)
            return Rounding::Tie;
        m = static_cast<std::uint64_t>(digits) + (rest > half ? 1 : 0);
        exponent = decimalExponent;
        return Rounding::Done;
    }
    return Rounding::OutOfReach;
}

bool FixedPointText::Append(std::string &out, double value, int precision, int decimals)
{
    if (!std::isfinite(value) || std::signbit(value))
        return false;
    if (precision < 1 || precision > 15 || decimals < 0 || precision + decimals > 19)
        return AppendExactly(out, value, precision, decimals);

    if (value == 0) {
        appendScaled(out, 0, decimals);
        return true;
    }
    std::uint64_t m = 0;
    int exponent = 0;
    switch (RoundExactly(value, precision, m, exponent)) {
    case Rounding::Tie:
        return false;
    case Rounding::OutOfReach:
        return AppendExactly(out, value, precision, decimals);
    case Rounding::Done:
        break;
    }
    if (m == powerOfTen(precision)) { // 9.99…9 rounded up
        m /= 10;
        ++exponent;
    }
    if (exponent >= precision)
        return false;
    // Past 15 digits in all the double nearest to the rounded decimal shows
    // its binary error in the last places, and the rules print that error.
    if (exponent + 1 + decimals > 15)
        return AppendExactly(out, value, precision, decimals);

    // The rounded value is m·10^-fraction. With precision <= 15 the decimal
    // steps are far coarser than the doubles between them: rounding the
    // decimal again gives what rounding the double nearest to it would, unless
    // the decimal sits right on a rounding point.
    const int fraction = precision - 1 - exponent;
    std::uint64_t q = 0;
    if (fraction <= decimals) {
        q = m * powerOfTen(decimals - fraction);
    } else if (const int cut = fraction - decimals; cut <= 19) {
        const std::uint64_t unit = powerOfTen(cut);
        const std::uint64_t rest = m % unit;
        if (rest == unit / 2)
            return AppendExactly(out, value, precision, decimals);
        q = m / unit + (rest > unit / 2 ? 1 : 0);
    }
    appendScaled(out, q, decimals);
    return true;
}

} // namespace MS
