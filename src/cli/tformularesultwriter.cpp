/*
 * Formats each formula result as a labelled text block or a JSON line and collects the bytes in
 * buffer_. Write picks the form, and the append helpers add strings and numbers to the buffer,
 * taking a direct route where they can and Qt's or the display rules' formatting elsewhere. Once
 * the buffer holds 64 KiB, Flush hands it to the stream; the destructor sends what is left.
 */
#include "tformularesultwriter.h"

#include "fixedpointtext.h"
#include "formuladisplay.h"
#include "tformula.h"

#include <QByteArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

namespace Quorvel::Cli {

namespace {

constexpr size_t FlushBytes = 64 * 1024;

bool isAscii(const QString &text)
{
    for (const QChar c : text)
        if (c.unicode() >= 0x80)
            return false;
    return true;
}

// Control characters without a short form become four hex digits: 0x1f gives "u001f" after the
// backslash, from the high half 1 and the low half f.
void appendEscaped(std::string &out, char c)
{
    static const char hex[] = "0123456789abcdef";
    out += '\\';
    switch (c) {
    case '"': out += '"'; break;
    case '\\': out += '\\'; break;
    case '\b': out += 'b'; break;
    case '\f': out += 'f'; break;
    case '\n': out += 'n'; break;
    case '\r': out += 'r'; break;
    case '\t': out += 't'; break;
    default:
        out += "u00";
        out += hex[(c >> 4) & 0xf];
        out += hex[c & 0xf];
    }
}

// Narrowing loses nothing only because appendJsonString passes QChars for pure ASCII text alone.
unsigned char byteOf(QChar c)
{
    return static_cast<unsigned char>(c.unicode());
}

// Unsigned, since a UTF-8 byte from 0x80 up is negative where char is signed and would then count
// as below 0x20.
unsigned char byteOf(char c)
{
    return static_cast<unsigned char>(c);
}

// Works byte by byte even on UTF-8: the bytes of a multi-byte character are all 0x80 or above, so
// none can be mistaken for a quote, backslash or control character.
template <typename Chars> void appendJsonChars(std::string &out, const Chars &chars)
{
    for (const auto unit : chars) {
        const unsigned char c = byteOf(unit);
        if (c < 0x20 || c == '"' || c == '\\')
            appendEscaped(out, static_cast<char>(c));
        else
            out += static_cast<char>(c);
    }
}

} // namespace

TFormulaResultWriter::TFormulaResultWriter(std::FILE *out, Form form)
    : out_(out), form_(form), locale_(QLocale::system())
{
    // The direct number formatting writes a dot, the digits from 0 and a plain minus, so
    // appendMass and appendPercentage may use it only when the locale does too.
    plainNumbers_ = locale_.decimalPoint() == u"." && locale_.zeroDigit() == u"0" && locale_.negativeSign() == u"-";
    // The buffer is flushed only after a result has been added, so the extra room lets the one
    // that crosses the limit fit without reallocating, unless it is unusually long.
    buffer_.reserve(FlushBytes + 4096);
}

// The stream must still be open when the writer is destroyed.
TFormulaResultWriter::~TFormulaResultWriter()
{
    Flush();
}

void TFormulaResultWriter::Write(const QString &input, MS::TFormula &formula, bool ok)
{
    if (form_ == Form::Json)
        writeJson(input, formula, ok);
    else
        writePlain(input, formula, ok);
    if (buffer_.size() >= FlushBytes)
        Flush();
}

// Shares the buffer with Write, so raw bytes and formula results come out in the order of the
// calls.
void TFormulaResultWriter::WriteRaw(const QByteArray &bytes)
{
    buffer_.append(bytes.constData(), static_cast<size_t>(bytes.size()));
    if (buffer_.size() >= FlushBytes)
        Flush();
}

void TFormulaResultWriter::Flush()
{
    if (!buffer_.empty())
        std::fwrite(buffer_.data(), 1, buffer_.size(), out_);
    buffer_.clear();
    // Done even with an empty buffer, as the stream may hold bytes of its own.
    std::fflush(out_);
}

void TFormulaResultWriter::writePlain(const QString &input, MS::TFormula &formula, bool ok)
{
    appendUtf8(input);
    if (!ok) {
        // Without an error message the caption is left out too, and a fixed text stands in for
        // both.
        if (formula.ErrorMessage.isEmpty()) {
            buffer_ += "\n  invalid formula\n";
            return;
        }
        buffer_ += "\n  ";
        appendUtf8(formula.ErrorCaption);
        buffer_ += ": ";
        appendUtf8(formula.ErrorMessage);
        buffer_ += '\n';
        return;
    }
    buffer_ += "\n  formula:                    ";
    appendUtf8(formula.FormulaText()); // sorts the entries first, as the masses are summed in that order
    const MS::TCompositionResult c = formula.Composition();
    buffer_ += "\n  charge:                     ";
    buffer_ += std::to_string(formula.Charge);
    buffer_ += "\n  monoisotopic mass (IUPAC):  ";
    appendMass(static_cast<double>(formula.MonoMassIUPAC()));
    buffer_ += "\n  monoisotopic mass (lowest): ";
    appendMass(static_cast<double>(formula.MonoMassLowest()));
    buffer_ += "\n  average mass:               ";
    appendMass(static_cast<double>(formula.AverageMass()));
    buffer_ += "\n  C ";
    appendPercentage(c.C);
    buffer_ += "   H ";
    appendPercentage(c.H);
    buffer_ += "   N ";
    appendPercentage(c.N);
    buffer_ += "   O ";
    appendPercentage(c.O);
    buffer_ += '\n';
}

// The keys in the order QJsonDocument writes them (sorted).
void TFormulaResultWriter::writeJson(const QString &input, MS::TFormula &formula, bool ok)
{
    if (!ok) {
        buffer_ += "{\"errorCaption\":";
        appendJsonString(formula.ErrorCaption);
        buffer_ += ",\"errorMessage\":";
        appendJsonString(formula.ErrorMessage);
        buffer_ += ",\"input\":";
        appendJsonString(input);
        buffer_ += ",\"ok\":false}\n";
        return;
    }
    // Kept until the end, because "text" is the last key in sorted order while the sorting has to
    // happen before the first mass.
    const QString text = formula.FormulaText(); // sorts the entries first, as the masses are summed in that order
    buffer_ += "{\"averageMass\":";
    appendJsonNumber(static_cast<double>(formula.AverageMass()));
    buffer_ += ",\"charge\":";
    buffer_ += std::to_string(formula.Charge);
    const MS::TCompositionResult c = formula.Composition();
    buffer_ += ",\"composition\":{\"C\":";
    appendJsonNumber(c.C);
    buffer_ += ",\"H\":";
    appendJsonNumber(c.H);
    buffer_ += ",\"N\":";
    appendJsonNumber(c.N);
    buffer_ += ",\"O\":";
    appendJsonNumber(c.O);
    buffer_ += "},\"input\":";
    appendJsonString(input);
    buffer_ += ",\"monoMassIUPAC\":";
    appendJsonNumber(static_cast<double>(formula.MonoMassIUPAC()));
    buffer_ += ",\"monoMassLowest\":";
    appendJsonNumber(static_cast<double>(formula.MonoMassLowest()));
    buffer_ += ",\"ok\":true,\"text\":";
    appendJsonString(text);
    buffer_ += "}\n";
}

void TFormulaResultWriter::appendUtf8(const QString &text)
{
    // ASCII characters have the same single byte in UTF-8, so the temporary QByteArray is needed
    // only for other text.
    if (isAscii(text)) {
        for (const QChar c : text)
            buffer_ += static_cast<char>(c.unicode());
        return;
    }
    const QByteArray utf8 = text.toUtf8();
    buffer_.append(utf8.constData(), static_cast<size_t>(utf8.size()));
}

// Escaped as QJsonDocument does: quote, backslash and control characters;
// everything else as UTF-8.
void TFormulaResultWriter::appendJsonString(const QString &text)
{
    buffer_ += '"';
    if (isAscii(text))
        appendJsonChars(buffer_, QStringView(text));
    else
        appendJsonChars(buffer_, text.toUtf8());
    buffer_ += '"';
}

// QJsonDocument's shortest form; the C++ library gives the same digits, and
// in this range the same decimal notation (QJsonDocument writes 0.0001 as
// 1e-04, the shorter text).
void TFormulaResultWriter::appendJsonNumber(double value)
{
    // Negative zero is left to the general route below, which keeps its sign.
    if (value == 0 && !std::signbit(value)) {
        buffer_ += '0';
        return;
    }
    // Negative numbers fail the first comparison and also take the general route.
    if (value >= 1e-3 && value < 1e5) {
        char text[64];
        // to_chars writes no terminating zero, so the text is bounded by the returned pointer. The
        // range keeps it well within 64 characters.
        const auto end = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed).ptr;
        buffer_.append(text, end);
        return;
    }
    const QByteArray shortest = QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
    buffer_.append(shortest.constData(), static_cast<size_t>(shortest.size()));
}

void TFormulaResultWriter::appendMass(double mass)
{
    // The fallback appends a complete text of its own, so Append must leave the buffer unchanged
    // when it returns false.
    if (!plainNumbers_ || !MS::FixedPointText::Append(buffer_, mass, 15, 4))
        appendUtf8(MS::FormulaDisplay::MassText(mass, locale_));
}

void TFormulaResultWriter::appendPercentage(double fraction)
{
    // A fraction of 0.4 is passed on as 40. The sign is added only on this route, as the text of
    // PercentageText is taken as complete.
    if (plainNumbers_ && MS::FixedPointText::Append(buffer_, fraction * 100, 10, 2))
        buffer_ += " %";
    else
        appendUtf8(MS::FormulaDisplay::PercentageText(fraction, locale_));
}

} // namespace Quorvel::Cli
