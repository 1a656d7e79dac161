#include "thistorytextindex.h"

#include "thistorylisting.h"

#include <QSqlDatabase>
#include <QSqlQuery>

namespace Quorvel::History {

namespace {

// As SQLite keeps it in its schema, so that a table of that name made
// otherwise is made again.
const QString CreateSql = QStringLiteral(
    "CREATE VIRTUAL TABLE \"forms_text\" USING fts5(\"sample_name\", \"file_stem\", \"name_id\", "
    "tokenize = 'trigram case_sensitive 1')");

// Every text the kind, count and mail columns can show; the index has none
// of them, so a Find text that one of them holds reads every form.
QStringList fixedCellTexts()
{
    QStringList texts;
    for (const Issuing::TFormKind kind : {Issuing::TFormKind::MS, Issuing::TFormKind::CHN, Issuing::TFormKind::XPS})
        texts << Issuing::FormKindName(kind);
    for (const TCountState count :
         {TCountState::NotCounted, TCountState::Counted, TCountState::OnlyStamped, TCountState::Unknown})
        texts << CountStateText(count);
    for (const TMailState mail : {TMailState::NotMailed, TMailState::Sent, TMailState::NotSent, TMailState::Unknown})
        texts << MailStateText(mail);
    return texts;
}

bool heldByFixedCell(const THistoryTextMatch &match)
{
    static const QStringList texts = fixedCellTexts();
    for (const QString &text : texts)
        if (match.In(text))
            return true;
    return false;
}

} // namespace

// Qt folds each character by itself (simple case folding, "ß" stays "ß"),
// in QString::toCaseFolded as in its comparisons that ignore case.
QString THistoryTextIndex::Folded(QStringView text)
{
    return text.toString().toCaseFolded();
}

QString THistoryTextIndex::Phrase(const QString &text)
{
    if (text.size() < 3 || !text.isValidUtf16())
        return QString();
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return QString();
    const THistoryTextMatch match(text);
    if (match.MayBeInTime() || heldByFixedCell(match))
        return QString();
    const QString folded = Folded(text);
    qsizetype characters = 0; // the index's pieces are three characters long
    for (const QChar c : folded)
        characters += c.isLowSurrogate() ? 0 : 1;
    if (characters < 3)
        return QString();
    QString quoted = folded;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

void THistoryTextIndex::Open()
{
    usable_ = inStep() || rebuild();
    version_ = usable_ ? dataVersion() : -1;
}

QString THistoryTextIndex::PhraseFor(const QString &text)
{
    const QString phrase = Phrase(text);
    if (phrase.isEmpty() || !usable())
        return QString();
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT count(*) FROM (SELECT \"rowid\" FROM \"forms_text\" WHERE \"forms_text\" MATCH ? LIMIT ?)"));
    query.addBindValue(phrase);
    query.addBindValue(FewForms + 1);
    if (!query.exec() || !query.next() || query.value(0).toInt() > FewForms)
        return QString();
    return phrase;
}

bool THistoryTextIndex::usable()
{
    if (!usable_)
        return false;
    const qint64 version = dataVersion();
    if (version == version_)
        return true;
    // Another program wrote to the file: forms it added have no index entry.
    Open();
    return usable_;
}

// The table as made here, holding as many forms as "forms".
bool THistoryTextIndex::inStep() const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("SELECT \"sql\" FROM \"sqlite_master\" WHERE \"name\" = 'forms_text'")) || !query.next()
        || query.value(0).toString() != CreateSql)
        return false;
    query.finish();
    return query.exec(QStringLiteral(
               "SELECT (SELECT count(*) FROM \"forms\") = (SELECT count(*) FROM \"forms_text_docsize\")"))
           && query.next() && query.value(0).toInt() == 1;
}

// history_fold() is the connection's own Folded() (see Query::RegisterFunctions).
bool THistoryTextIndex::rebuild()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction())
        return false;
    QSqlQuery query(db);
    const bool made =
        query.exec(QStringLiteral("DROP TABLE IF EXISTS \"forms_text\"")) && query.exec(CreateSql)
        && query.exec(QStringLiteral(
            "INSERT INTO \"forms_text\" (\"rowid\", \"sample_name\", \"file_stem\", \"name_id\") "
            "SELECT \"id\", history_fold(\"sample_name\"), history_fold(\"file_stem\"), history_fold(\"name_id\") "
            "FROM \"forms\""));
    query.finish();
    if (made && db.commit())
        return true;
    db.rollback();
    return false;
}

void THistoryTextIndex::Add(qint64 id, const QString &sample, const QString &stem, const QString &nameId)
{
    if (usable_)
        writeInSavepoint(QStringLiteral("INSERT INTO \"forms_text\" (\"rowid\", \"sample_name\", \"file_stem\", \"name_id\") "
                                        "VALUES (?, ?, ?, ?)"),
                         {id, Folded(sample), Folded(stem), Folded(nameId)});
}

void THistoryTextIndex::RemoveIssuedBefore(const QString &cutoff)
{
    if (usable_)
        writeInSavepoint(QStringLiteral("DELETE FROM \"forms_text\" WHERE \"rowid\" IN "
                                        "(SELECT \"id\" FROM \"forms\" WHERE \"issued_at\" < ?)"),
                         {cutoff});
}

// An index that cannot be written (a full disk) must not keep the form from
// being kept: its write is undone alone, and it is rebuilt at the next start.
bool THistoryTextIndex::writeInSavepoint(const QString &sql, const QVariantList &values)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery savepoint(db);
    if (!savepoint.exec(QStringLiteral("SAVEPOINT \"text_index\""))) {
        usable_ = false;
        return false;
    }
    QSqlQuery write(db);
    bool written = write.prepare(sql);
    for (const QVariant &value : values)
        write.addBindValue(value);
    written = written && write.exec();
    write.finish();
    if (!written) {
        savepoint.exec(QStringLiteral("ROLLBACK TO \"text_index\""));
        usable_ = false;
    }
    savepoint.exec(QStringLiteral("RELEASE \"text_index\""));
    return written;
}

// Changes when another connection has written to the file.
qint64 THistoryTextIndex::dataVersion() const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("PRAGMA data_version")) || !query.next())
        return -1;
    return query.value(0).toLongLong();
}

} // namespace Quorvel::History
