#pragma once

#include "telement.h"

#include <QString>
#include <memory>
#include <string>
#include <vector>

namespace MS {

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
    std::unique_ptr<TElement> WorkElement;

private:
    bool ParseTokens(const std::string &text, int multiplier);
    bool AddEntry(const TElement &entry);
    QString LongestSymbol(const std::string &text, size_t at) const;
    bool Fail(const QString &message, const QString &caption);
    template <typename Rule> long double SumOver(Rule rule);
    void SortForText();

    std::vector<std::unique_ptr<TElement>> items_;
};

} // namespace MS
