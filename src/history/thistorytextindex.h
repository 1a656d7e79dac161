#pragma once

#include <QString>
#include <QStringView>
#include <QVariantList>

namespace Quorvel::History {

// The forms' sample names, stems and NameIDs, case folded, in a full-text
// table of three-letter pieces (SQLite FTS5, table "forms_text", rowid = the
// form's id). Find asks it for the few forms that can hold a text before it
// compares their cells, so that a text held by few or no forms does not read
// the whole history. The table is kept in step by the store, not by the file:
// it is rebuilt when it is missing or holds another number of forms than
// "forms", and a history that cannot take it is used without it.
class THistoryTextIndex
{
public:
    explicit THistoryTextIndex(const QString &connection) : connection_(connection) {}

    // Creates the table, or rebuilds it when it is out of step; afterwards
    // PhraseFor() asks it only when that worked.
    void Open();
    // The full-text query for Find's `text` (see Phrase), or empty when
    // reading the forms in the list's order finds them as soon: the index
    // cannot stand in for that text, is out of use (a write to it failed),
    // or more than FewForms forms can hold the text (the read then stops
    // at the end of the page). Brought back in step first when another
    // program has written to the file meanwhile.
    QString PhraseFor(const QString &text);
    static constexpr int FewForms = 1000;

    // Inside the store's transaction: the new form, and the forms issued
    // before the cutoff (stored time text) that are about to go. A failed
    // write leaves the transaction as it was and the index unused.
    void Add(qint64 id, const QString &sample, const QString &stem, const QString &nameId);
    void RemoveIssuedBefore(const QString &cutoff);

    // The text with each character case folded as QString::contains with
    // Qt::CaseInsensitive folds it before comparing: one folded character
    // for each, so that a cell holds a text (case ignored) exactly when the
    // folded cell holds the folded text.
    static QString Folded(QStringView text);
    // The full-text query (one quoted phrase) that finds every form whose
    // cells can hold `text`; empty when the index cannot stand in for
    // reading every form: a text of fewer than three characters, one that
    // a time or the kind, count or mail texts of the list can hold (the
    // index has none of those), or one with control characters or broken
    // UTF-16.
    static QString Phrase(const QString &text);

private:
    bool usable();
    bool inStep() const;
    bool rebuild();
    bool writeInSavepoint(const QString &sql, const QVariantList &values);
    qint64 dataVersion() const;

    QString connection_;
    bool usable_ = false;
    qint64 version_ = -1; // the file's data version when last found in step
};

} // namespace Quorvel::History
