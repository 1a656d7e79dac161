#pragma once

#include "telement.h"

#include <QString>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace MS {

class GroupScanner;

// Mass fractions of carbon, hydrogen, nitrogen and oxygen, each 0..1.
struct TCompositionResult {
    double C = 0;
    double H = 0;
    double N = 0;
    double O = 0;
};

// An empirical formula: the ordered entries of a parsed text and its net
// charge. Construct, Parse, then read masses, composition or text.
class TFormula
{
public:
    TFormula();
    ~TFormula();
    TFormula(const TFormula &) = delete;
    TFormula &operator=(const TFormula &) = delete;

    void Clear();
    bool Parse(const QString &text);
    bool ParseGroup(const QString &text, int multiplier);
    TElement *FindElement(const QString &symbol) const;

    int Count() const { return static_cast<int>(items_.size()); }
    TElement *Items(int index) const { return items_.at(static_cast<size_t>(index)).get(); }

    long double MonoMassIUPAC();
    long double MonoMassLowest();
    long double AverageMass();
    TCompositionResult Composition();
    QString FormulaText();

    // Keeps only the characters a formula may contain.
    static std::string CleanText(const QString &text);

    int Charge = 0;
    QString ErrorMessage;
    QString ErrorCaption;
    // What is wrong with the last text Parse refused, and where, in one line
    // ("unknown element symbol 'Xx' at 1"); empty after a text it took.
    // Positions count the characters of the text as given, from 1.
    QString Problem;
    std::unique_ptr<TElement> WorkElement;

private:
    // Where each character of a cleaned text stood in the text as given.
    using Origins = std::vector<int>;
    // A text read as tokens is made of stretches of the cleaned text: each
    // starts at `at` in the tokens and at `clean` in the cleaned text.
    struct Piece {
        size_t at;
        size_t clean;
    };
    using Pieces = std::span<const Piece>;

    bool ParseGroup(const std::string &s, int multiplier);
    bool ParseTokens(const std::string &text, Pieces pieces, int multiplier);
    bool AddEntry(const TElement &entry, Pieces pieces, size_t at);
    QString LongestSymbol(const std::string &text, size_t at) const;
    bool Fail(const QString &message, const QString &caption);
    bool FailAt(const QString &problem, int origin, const QString &message, const QString &caption);
    // Where a character stood in the text being parsed (from 1): one of the
    // cleaned text, or one of the tokens made of its pieces.
    int OriginOf(size_t clean) const;
    int OriginOf(Pieces pieces, size_t at) const;
    QString Unbalanced(const GroupScanner &scan, const std::string &s) const;
    static std::string CleanText(const QString &text, Origins *origins);
    template <typename Rule> long double SumOver(Rule rule);
    void SortForText();

    std::vector<std::unique_ptr<TElement>> items_;
    const QString *source_ = nullptr;
};

} // namespace MS
