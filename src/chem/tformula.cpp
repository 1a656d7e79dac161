#include "tformula.h"

#include "busyindicator.h"
#include "groupscanner.h"
#include "tpsedmodul.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>

namespace MS {

namespace {

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

constexpr char16_t SubscriptZero = 0x2080;

bool isSign(char c)
{
    return c == '+' || c == '-';
}

// Symbols compared with one character: cheaper than with a string literal,
// whose length would be counted on every call.
bool isSymbol(const QString &symbol, char16_t c)
{
    return symbol.size() == 1 && symbol.front() == c;
}

bool isCharge(const QString &symbol)
{
    return isSymbol(symbol, u'+') || isSymbol(symbol, u'-');
}

bool allowed(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'^' ||
           c == u'+' || c == u'-' || c == u'(' || c == u')';
}

// End of a run that stops at the first character `stop` accepts.
template <typename Stop> size_t runEnd(const std::string &text, size_t from, size_t to, Stop stop)
{
    while (from < to && !stop(text[from]))
        ++from;
    return from;
}

bool toInt(std::string_view digits, int &value)
{
    if (digits.empty())
        return false;
    const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return ec == std::errc() && ptr == digits.data() + digits.size();
}

bool multiplied(int a, int b, int &product)
{
    return !__builtin_mul_overflow(a, b, &product);
}

const QString numberCaption = QStringLiteral("Number Error");

QString invalidNumber(std::string_view text)
{
    return QStringLiteral("Error: '%1' is no valid number!")
        .arg(QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())));
}

QString countTooLarge(const QString &symbol)
{
    return QStringLiteral("Error: the count of %1 exceeds %2!").arg(symbol).arg(std::numeric_limits<int>::max());
}

} // namespace

TFormula::TFormula() = default;

TFormula::~TFormula() = default;

void TFormula::Clear()
{
    items_.clear();
    Charge = 0;
}

std::string TFormula::CleanText(const QString &text)
{
    return CleanText(text, nullptr);
}

std::string TFormula::CleanText(const QString &text, Origins *origins)
{
    std::string clean;
    clean.reserve(static_cast<size_t>(text.size()));
    if (origins) {
        origins->clear();
        origins->reserve(static_cast<size_t>(text.size()));
    }
    int at = 0;
    for (const QChar c : text) {
        ++at;
        const char16_t code = c.unicode();
        if (allowed(code))
            clean.push_back(static_cast<char>(code));
        else if (code >= SubscriptZero && code <= SubscriptZero + 9)
            clean.push_back(static_cast<char>('0' + (code - SubscriptZero))); // C₆H₁₂O₆ is C6H12O6
        else
            continue;
        if (origins)
            origins->push_back(at);
    }
    return clean;
}

bool TFormula::Parse(const QString &text)
{
    Clear();
    Problem.clear();
    if (!ParseGroup(text, 1))
        return false;
    // Nothing but charges (or nothing at all, as in "%%") is no formula.
    const bool hasElement =
        std::any_of(items_.begin(), items_.end(), [](const auto &item) { return !isCharge(item->Symbol); });
    if (!hasElement)
        return FailAt(QStringLiteral("no element in the formula"), 0,
                      QStringLiteral("Error: the formula holds no element!"), QStringLiteral("Formula Error"));
    return true;
}

bool TFormula::Fail(const QString &message, const QString &caption)
{
    ErrorMessage = message;
    ErrorCaption = caption;
    Clear();
    return false;
}

// An empty message leaves message, caption and entries as they are (a
// leading number has no message box; an element's own message is taken).
bool TFormula::FailAt(const QString &problem, int origin, const QString &message, const QString &caption)
{
    Problem = origin > 0 ? problem + QStringLiteral(" at ") + QString::number(origin) : problem;
    return message.isEmpty() ? false : Fail(message, caption);
}

// Positions are worked out from the text only when it is refused, so that
// the formulas that parse pay nothing for them.
bool TFormula::ParseGroup(const QString &text, int multiplier)
{
    source_ = &text;
    const bool parsed = ParseGroup(CleanText(text, nullptr), multiplier);
    source_ = nullptr;
    return parsed;
}

int TFormula::OriginOf(size_t clean) const
{
    Origins map;
    CleanText(*source_, &map);
    return clean < map.size() ? map[clean] : 0;
}

int TFormula::OriginOf(Pieces pieces, size_t at) const
{
    auto piece = pieces.rbegin();
    while (piece != pieces.rend() && piece->at > at)
        ++piece;
    return piece == pieces.rend() ? 0 : OriginOf(piece->clean + (at - piece->at));
}

// Looked for only once the parse failed; empty when the parentheses pair up.
QString TFormula::Unbalanced(const GroupScanner &scan, const std::string &s) const
{
    const size_t at = scan.FirstUnpaired();
    return at == GroupScanner::None ? QString()
                                    : QStringLiteral("unbalanced '%1' at %2").arg(QChar(s[at])).arg(OriginOf(at));
}

// Resolves the first group of the text (its inside first), then goes on with
// what is left around it, until no parenthesis remains; the plain pieces are
// then read as tokens. The text left beside a group is kept as the plain
// pieces before it plus the stretch of the text after its multiplier, so the
// work is iterative and linear however deep the groups are nested.
bool TFormula::ParseGroup(const std::string &s, int multiplier)
{
    Quorvel::BusyIndicator::Scope busy;
    static const QString leadingDigit = QStringLiteral("number before the first element");
    if (s.find_first_of("()") == std::string::npos) {
        // No group: the whole text is one run of tokens (most formulas).
        if (s.empty())
            return true;
        if (isDigit(s.front()))
            return FailAt(leadingDigit, OriginOf(0), QString(), QString()); // no message of its own
        static constexpr Piece whole{0, 0};
        return ParseTokens(s, Pieces(&whole, 1), multiplier);
    }
    const GroupScanner scan(s);

    struct Call {
        std::string plain; // text left of the groups resolved so far
        size_t pieces;     // where the stretches of `plain` came from: pieces[this, next call's)
        size_t from;       // the rest of this call's text is s[from, to)
        size_t to;
        int multiplier;
    };
    std::vector<Call> calls{{{}, 0, 0, s.size(), multiplier}};
    // A call's pieces follow those of the call that made it and are dropped
    // with it, so they form a stack beside the calls.
    std::vector<Piece> pieces;

    while (!calls.empty()) {
        Call &call = calls.back();
        if (call.plain.empty() && call.from == call.to) {
            pieces.resize(call.pieces);
            calls.pop_back();
            continue;
        }
        const int opens = scan.Opens(call.from, call.to);
        if (opens != scan.Closes(call.from, call.to))
            return FailAt(Unbalanced(scan, s), 0,
                          QStringLiteral("Open and Closed Parentheses do not match!"),
                          QStringLiteral("Parenthesis Error"));
        if (opens == 0) {
            const std::string tokens = call.plain + s.substr(call.from, call.to - call.from);
            pieces.push_back({call.plain.size(), call.from});
            const Pieces tokenPieces(pieces.data() + call.pieces, pieces.size() - call.pieces);
            if (isDigit(tokens.front()))
                return FailAt(leadingDigit, OriginOf(tokenPieces, 0), QString(), QString()); // no message of its own
            if (!ParseTokens(tokens, tokenPieces, call.multiplier))
                return false;
            pieces.resize(call.pieces);
            calls.pop_back();
            continue;
        }

        const size_t open = scan.NextOpen(call.from);
        const size_t close = scan.GroupClose(call.from, open, call.to);
        if (close == GroupScanner::None || close - open <= 1) {
            const QString stray = Unbalanced(scan, s);
            return FailAt(stray.isEmpty() ? QStringLiteral("empty parentheses") : stray,
                          stray.isEmpty() ? OriginOf(open) : 0, QStringLiteral("Empty Parenthesis Value!"),
                          QStringLiteral("Parenthesis Error"));
        }

        const size_t multiplierEnd = runEnd(s, close + 1, call.to, [](char c) {
            return c == '^' || isLetter(c) || isSign(c) || c == '(';
        });
        int factor = call.multiplier;
        if (multiplierEnd > close + 1) {
            const std::string_view digits(s.data() + close + 1, multiplierEnd - close - 1);
            const auto digitText = [&] { return QString::fromLatin1(digits.data(), qsizetype(digits.size())); };
            int value = 0;
            if (!toInt(digits, value))
                return FailAt(QStringLiteral("'%1' is no number").arg(digitText()), OriginOf(close + 1),
                              invalidNumber(digits), numberCaption);
            if (!multiplied(value, call.multiplier, factor))
                return FailAt(QStringLiteral("group multiplier %1 too large").arg(digitText()), OriginOf(close + 1),
                              QStringLiteral("Error: the group multiplier %1 is too large!").arg(digitText()),
                              numberCaption);
        }
        if (open > call.from)
            pieces.push_back({call.plain.size(), call.from});
        call.plain.append(s, call.from, open - call.from);
        call.from = multiplierEnd;
        calls.push_back(Call{{}, pieces.size(), open + 1, close, factor}); // invalidates `call`
    }
    return true;
}

QString TFormula::LongestSymbol(const std::string &text, size_t at) const
{
    TPSEDModul &tables = TPSEDModul::Instance();
    const size_t available = text.size() - at;
    for (size_t length = std::min<size_t>(3, available); length > 0; --length) {
        if (tables.LocateElement(std::string_view(text.data() + at, length)))
            return tables.CurrentElementSymbol();
    }
    return QString::fromLatin1(text.data() + at, static_cast<qsizetype>(std::min<size_t>(3, available)));
}

bool TFormula::ParseTokens(const std::string &text, Pieces pieces, int multiplier)
{
    size_t at = 0;
    while (at < text.size()) {
        int massNumber = -1;
        const size_t entryStart = at;
        if (text[at] == '^') {
            const size_t labelEnd = runEnd(text, at + 1, text.size(), [](char c) { return isLetter(c) || isSign(c); });
            const std::string_view label(text.data() + at + 1, labelEnd - at - 1);
            const auto labelText = [&] { return QString::fromLatin1(label.data(), qsizetype(label.size())); };
            if (!toInt(label, massNumber))
                return FailAt(label.empty() ? QStringLiteral("isotope label '^' without a number")
                                            : QStringLiteral("isotope label '^%1' is no number").arg(labelText()),
                              OriginOf(pieces, at), invalidNumber(label), numberCaption);
            at = labelEnd;
            if (at == text.size())
                return FailAt(QStringLiteral("isotope label '^%1' without an element").arg(labelText()),
                              OriginOf(pieces, entryStart),
                              QStringLiteral("Error: the isotope label ^%1 stands without an element!").arg(labelText()),
                              QStringLiteral("Formula Error"));
        }

        const size_t symbolStart = at;
        const QString symbol = LongestSymbol(text, at); // ASCII: as many characters as bytes
        at += static_cast<size_t>(symbol.size());

        int count = multiplier;
        if (at < text.size() && isDigit(text[at])) {
            const size_t countEnd = runEnd(text, at, text.size(), [](char c) {
                return isLetter(c) || isSign(c) || c == '^';
            });
            const std::string_view digits(text.data() + at, countEnd - at);
            int value = 0;
            if (!toInt(digits, value) || !multiplied(value, multiplier, count))
                return FailAt(QStringLiteral("count of %1 too large").arg(symbol), OriginOf(pieces, at),
                              countTooLarge(symbol), numberCaption);
            at = countEnd;
        }

        if (!WorkElement)
            WorkElement = std::make_unique<TElement>();
        if (!WorkElement->SetElement(massNumber, symbol, count)) {
            const bool unknownSymbol = WorkElement->Symbol != symbol;
            WorkElement->TakeError(ErrorMessage, ErrorCaption);
            Clear();
            return FailAt(unknownSymbol ? QStringLiteral("unknown element symbol '%1'").arg(symbol)
                                        : QStringLiteral("no isotope %1 of %2").arg(massNumber).arg(symbol),
                          OriginOf(pieces, unknownSymbol ? symbolStart : entryStart), QString(), QString());
        }
        if (!AddEntry(*WorkElement, pieces, symbolStart))
            return false;
    }
    return true;
}

bool TFormula::AddEntry(const TElement &entry, Pieces pieces, size_t at)
{
    const auto same = std::find_if(items_.begin(), items_.end(), [&](const auto &item) {
        return item->Symbol == entry.Symbol && item->Isotope == entry.Isotope;
    });
    if (same == items_.end()) {
        auto added = std::make_unique<TElement>();
        added->Assign(entry);
        items_.push_back(std::move(added));
    } else if (__builtin_add_overflow((*same)->Count, entry.Count, &(*same)->Count)) {
        return FailAt(QStringLiteral("count of %1 too large").arg(entry.Symbol), OriginOf(pieces, at),
                      countTooLarge(entry.Symbol), numberCaption);
    }

    long long charge = 0;
    for (const auto &item : items_) {
        if (isSymbol(item->Symbol, u'+'))
            charge += item->Count;
        else if (isSymbol(item->Symbol, u'-'))
            charge -= item->Count;
    }
    if (charge > std::numeric_limits<int>::max() || charge < std::numeric_limits<int>::min())
        return FailAt(QStringLiteral("charge too large"), OriginOf(pieces, at),
                      QStringLiteral("Error: the charge exceeds %1!").arg(std::numeric_limits<int>::max()),
                      numberCaption);
    Charge = static_cast<int>(charge);
    return true;
}

TElement *TFormula::FindElement(const QString &symbol) const
{
    for (const auto &item : items_)
        if (item->Symbol == symbol)
            return item.get();
    return nullptr;
}

template <typename Rule> long double TFormula::SumOver(Rule rule)
{
    long double sum = 0;
    for (const auto &item : items_)
        sum += rule(*item);
    if (Charge != 0)
        sum /= std::abs(static_cast<long double>(Charge));
    return sum;
}

long double TFormula::MonoMassIUPAC()
{
    return SumOver([](TElement &e) { return e.TotalMassIUPAC(); });
}

long double TFormula::MonoMassLowest()
{
    return SumOver([](TElement &e) { return e.TotalMassLowest(); });
}

long double TFormula::AverageMass()
{
    return SumOver([](TElement &e) { return e.TotalMassAverage(); });
}

// Every entry of an element counts towards its fraction (a labelled and a
// natural carbon both are carbon), and the fractions are taken against the
// whole mass of the formula, not its mass-to-charge ratio.
TCompositionResult TFormula::Composition()
{
    long double mass[4] = {0, 0, 0, 0};
    static constexpr char16_t symbols[4] = {u'C', u'H', u'N', u'O'};
    long double total = 0;
    for (const auto &item : items_) {
        const long double itemMass = item->TotalMassAverage();
        total += itemMass;
        for (int i = 0; i < 4; ++i)
            if (isSymbol(item->Symbol, symbols[i]))
                mass[i] += itemMass;
    }

    TCompositionResult result;
    if (total <= 0)
        return result;
    double *fractions[4] = {&result.C, &result.H, &result.N, &result.O};
    for (int i = 0; i < 4; ++i) {
        const long double fraction = mass[i] / total;
        *fractions[i] = fraction > 0.0001L ? static_cast<double>(fraction) : 0.0;
    }
    return result;
}

namespace {

// Where an entry stands in the text: carbon, hydrogen, nitrogen, oxygen,
// phosphorus and sulphur of the light (or natural) kinds lead, then the
// other elements, then positive and last negative charges.
int textGroup(const TElement &e)
{
    const auto is = [&](char16_t c) { return isSymbol(e.Symbol, c); };
    if (is(u'+'))
        return 2;
    if (is(u'-'))
        return 3;
    const bool leads = (is(u'C') && e.Isotope < 13) || (is(u'H') && e.Isotope < 2) || (is(u'N') && e.Isotope < 15) ||
                       (is(u'O') && e.Isotope <= 16) || (is(u'P') && e.Isotope < 32) || (is(u'S') && e.Isotope <= 32);
    return leads ? 0 : 1;
}

} // namespace

// Within a group by symbol, then by isotope. Symbol and isotope together are
// unique among the entries, so the order is total and no stable sort (nor its
// buffer) is needed.
void TFormula::SortForText()
{
    if (items_.size() < 2)
        return;
    std::sort(items_.begin(), items_.end(), [](const auto &a, const auto &b) {
        const int groupA = textGroup(*a);
        const int groupB = textGroup(*b);
        if (groupA != groupB)
            return groupA < groupB;
        const int bySymbol = QString::compare(a->Symbol, b->Symbol, Qt::CaseSensitive);
        return bySymbol != 0 ? bySymbol < 0 : a->Isotope < b->Isotope;
    });
}

QString TFormula::FormulaText()
{
    SortForText();
    QString text;
    text.reserve(static_cast<qsizetype>(items_.size()) * 5);
    for (const auto &item : items_) {
        if (item->Count == 0)
            continue;
        if (!text.isEmpty())
            text += u' ';
        text += item->Symbol;
        if (item->Count > 1) {
            char digits[16];
            const char *end = std::to_chars(digits, digits + sizeof digits, item->Count).ptr;
            text += QLatin1StringView(digits, end - digits);
        }
    }
    return text;
}

} // namespace MS
