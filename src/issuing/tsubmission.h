#pragma once

#include "tformdata.h"

#include <QStringList>

namespace MS {
class TFormula;
}

namespace Quorvel::Issuing {

// What the run adds to the sample data before a form is made of it.
struct TRecordCompletion {
    TFormUser User;
    bool ContactDataChanged = false;
    QString ProgramVersionText;
    QDate Today = QDate::currentDate();
    TOrganisationParameters Parameters;
};

// What a formula field makes of its text: the normalised formula and the
// numbers the tab shows beside it (MS: the two monoisotopic masses, CHN: the
// C, H and N percentages), as the user's locale writes them.
struct TFormulaResult {
    bool Valid = false;
    QString Text;
    QString MassIUPAC;
    QString MassLowest;
    QString CPercent;
    QString HPercent;
    QString NPercent;
};

// The lists of a submission whose checks are limited.
enum class TSelectionList {
    Toxicity,
    Properties,
    Solvents,
    DissolvedIn,
    Request,
    Methods,
    Separation,
    DataFormat,
    Experiments
};

struct TSelectionLimit {
    int Limit = 0;
    QString Text;    // the message when a check goes beyond the limit
    QString Caption; // the list's label
};

// One submission of a kind (MS, CHN, XPS): every value its tab collects, in
// the record the form is made from, with the rules that decide whether it can
// be issued. The tabs write the user's input into it and show its state; the
// command line reads it from a request file.
class TSubmission
{
public:
    explicit TSubmission(TFormKind kind = TFormKind::MS);
    // A record from outside the window: what the tab would know beside the
    // texts (formula valid, request chosen, comment required) is derived from
    // them, and masses or percentages the record lacks are calculated. The
    // element tables must be loaded.
    static TSubmission FromRecord(TFormData record);

    TFormKind Kind() const { return data_.Kind; }
    const TFormData &Record() const { return data_; }
    TMSSample &MS() { return data_.MS; }
    TCHNSample &CHN() { return data_.CHN; }
    TXPSSample &XPS() { return data_.XPS; }

    // What the tab knows that the form does not print.
    // MS: a valid formula, or an approximate weight with "Empirical Formula
    // is unknown!" checked; CHN: the formula parsed.
    bool FormulaValid = false;
    // MS: a request is checked (its follow-up may still change its text).
    bool RequestChosen = false;
    // MS: the chosen publication class demands a comment.
    bool CommentRequired = false;

    // The captions the window marks red for the required input that is
    // missing, in the order of the tab; empty exactly when the create
    // button is enabled.
    QStringList Missing() const;
    bool IsComplete() const { return Missing().isEmpty(); }
    // A record from outside may check more than a list allows; the window
    // empties such a list. For each list beyond its limit: its caption, ": "
    // and the window's message.
    QStringList OverLimit() const;
    // The user's NameID does not start the sample name (the window's exit check).
    bool WrongSampleCode() const;

    // The user, the contact flag, the version text, the day and the
    // organisation parameters.
    void Complete(const TRecordCompletion &completion) { Complete(data_, completion); }
    static void Complete(TFormData &record, const TRecordCompletion &completion);

    // MS request: chosen, and the comment given where the class demands one.
    static bool RequestComplete(bool chosen, bool commentRequired, bool commentEmpty);
    static TSelectionLimit Limit(TSelectionList list);
    // The request text of the publication class that demands a comment.
    static QString CommentedRequestText();
    // "Quorvel MS Version " and the program's file version.
    static QString VersionText(const QString &fileVersion);

    // The formula fields: `formula` is parsed from `text` (the caller may use
    // it further, for the isotope pattern).
    // MS: usable with at least one atom; masses as the tab shows them.
    static TFormulaResult MSFormula(::MS::TFormula &formula, const QString &text);
    // CHN: usable when it parses; percentages with two decimals and " %".
    static TFormulaResult CHNFormula(::MS::TFormula &formula, const QString &text);

private:
    QStringList missingMS() const;
    QStringList missingCHN() const;
    QStringList missingXPS() const;
    void deriveFromTexts();

    TFormData data_;
};

} // namespace Quorvel::Issuing
