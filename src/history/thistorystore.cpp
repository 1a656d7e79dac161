#include "thistorystore.h"

#include "thistoryquery.h"
#include "thistoryrecord.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStandardPaths>
#include <QStorageInfo>
#include <atomic>
#include <sys/stat.h>

namespace Quorvel::History {

using namespace Record;

namespace {

const QString DatabaseName = QStringLiteral("history.sqlite");
const QString FormsName = QStringLiteral("forms");
const QString CleanCloseName = QStringLiteral("history.closed");

// The file as it was left: any write to it, a copy over it or a restored
// modification time changes one of these (the status change time cannot be set).
QByteArray fileStamp(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(info.st_dev)) + ' ' + QByteArray::number(qulonglong(info.st_ino)) + ' '
           + QByteArray::number(qlonglong(info.st_size)) + ' ' + QByteArray::number(qlonglong(info.st_mtim.tv_sec)) + '.'
           + QByteArray::number(qlonglong(info.st_mtim.tv_nsec)) + ' ' + QByteArray::number(qlonglong(info.st_ctim.tv_sec))
           + '.' + QByteArray::number(qlonglong(info.st_ctim.tv_nsec));
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw THistoryError((what + QStringLiteral(": ") + error.text()).toStdString());
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    query.setForwardOnly(true); // rows are read once, in order: none is kept in a cache
    if (!query.prepare(sql))
        fail(QStringLiteral("The submission history failed"), query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("The submission history failed"), query.lastError());
    return query;
}

} // namespace

THistoryStore::THistoryStore(const QString &folder)
    : folder_(folder), connection_(nextConnectionName()), forms_(QDir(folder).filePath(FormsName)), textIndex_(connection_)
{
    open();
}

QString THistoryStore::nextConnectionName()
{
    static std::atomic<int> instances{0};
    return QStringLiteral("quorvel-history-%1").arg(++instances);
}

THistoryStore::~THistoryStore()
{
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
    writeCleanCloseNote();
}

// Reading a long history through for damage costs more than the rest of the
// start together; a file left as this program closed it needs no such reading.
// The note goes before the file is used, so that a program that ends without
// closing the history leaves none and the next start checks the file.
bool THistoryStore::takeCleanCloseNote()
{
    const QString note = QDir(folder_).filePath(CleanCloseName);
    QFile file(note);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray stamp = file.readAll();
    file.close();
    return QFile::remove(note) && !stamp.isEmpty() && stamp == fileStamp(DatabaseFile());
}

// Written only when the file is closed: a note that cannot be written (a full
// disk) costs the next start the check, nothing more.
void THistoryStore::writeCleanCloseNote()
{
    const QByteArray stamp = fileStamp(DatabaseFile());
    QSaveFile file(QDir(folder_).filePath(CleanCloseName));
    if (!stamp.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(stamp) == stamp.size())
        file.commit();
}

QString THistoryStore::DefaultFolder()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("QuorvelMS/History"));
}

QString THistoryStore::DatabaseFile() const
{
    return QDir(folder_).filePath(DatabaseName);
}

QString THistoryStore::PdfPath(const THistoryEntry &entry) const
{
    return PdfPath(entry, forms_.Open());
}

QString THistoryStore::PdfPath(const THistoryEntry &entry, const TFormsFolder::TOpened &forms) const
{
    const QString problem = forms.CheckFile(entry.PdfFile);
    if (!problem.isEmpty())
        throw THistoryError(QStringLiteral("The kept form %1 is skipped: its record names \"%2\", and %3.")
                                .arg(entry.FileStem, entry.PdfFile, problem).toStdString());
    return forms_.FilePath(entry.PdfFile);
}

void THistoryStore::open()
{
    if (!QDir().mkpath(forms_.Path()))
        throw THistoryError(QStringLiteral("The folder %1 for the submission history cannot be created.")
                                .arg(QDir::toNativeSeparators(folder_)).toStdString());
    closedCleanly_ = takeCleanCloseNote();
    openFresh();
    const QString problem = checkSchema();
    if (problem.isEmpty())
        return;
    setAside(problem);
    openFresh();
    const QString again = checkSchema();
    if (!again.isEmpty())
        throw THistoryError(QStringLiteral("The submission history cannot be started: %1").arg(again).toStdString());
}

void THistoryStore::openFresh()
{
    QSqlDatabase db = QSqlDatabase::contains(connection_) ? QSqlDatabase::database(connection_, false)
                                                          : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(DatabaseFile());
    if (!db.open())
        fail(QStringLiteral("The submission history cannot be opened"), db.lastError());
    Query::RegisterFunctions(db);
}

// Empty when the file holds a usable history (a new file gets its table).
QString THistoryStore::checkSchema()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    if (!closedCleanly_) {
        if (!query.exec(QStringLiteral("PRAGMA quick_check")))
            return query.lastError().text();
        if (!query.next() || query.value(0).toString() != u"ok")
            return QStringLiteral("the file is damaged");
    }
    // The journal stays allocated between writes, so that writing down the
    // state of a form needs no new room on a disk that has filled up meanwhile.
    if (!query.exec(QStringLiteral("PRAGMA journal_mode = PERSIST"))
        || !query.exec(QStringLiteral("PRAGMA journal_size_limit = 1048576")))
        return query.lastError().text();
    if (!query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"forms\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"kind\" TEXT NOT NULL, \"sample_name\" TEXT NOT NULL, \"file_stem\" TEXT NOT NULL, "
            "\"issued_at\" TEXT NOT NULL, \"name_id\" TEXT NOT NULL, \"internal\" INTEGER NOT NULL, "
            "\"counted\" INTEGER NOT NULL, \"mail_state\" TEXT NOT NULL, \"pdf_file\" TEXT NOT NULL, "
            "\"form_key\" TEXT NOT NULL DEFAULT '')")))
        return query.lastError().text();
    // SQLite reads an unknown quoted column name as a text, so the columns are compared by name.
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"forms\")")))
        return query.lastError().text();
    QStringList columns;
    while (query.next())
        columns << QStringLiteral("\"%1\"").arg(query.value(1).toString());
    query.finish();
    if (columns.join(QStringLiteral(", ")) == ColumnsBefore) {
        const QString problem = upgradeSchema();
        if (!problem.isEmpty())
            return problem;
    } else if (columns.join(QStringLiteral(", ")) != Columns) {
        return QStringLiteral("the table of forms is not the history's");
    }
    createIndexes();
    textIndex_.Open();
    return QString();
}

// The list (newest first), the age pruning and the lookup by form file stem
// read through these, so that their cost does not grow with the history.
// Histories made before them gain them when they are opened. They only make
// reading faster: a history that cannot take them now (a full disk) is used
// without them and gains them at a later start.
void THistoryStore::createIndexes()
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"forms_issued\" ON \"forms\" (\"issued_at\", \"id\")")))
        query.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"forms_stem\" ON \"forms\" (\"file_stem\")"));
}

// A history of an older version keeps its records; they have no form key.
QString THistoryStore::upgradeSchema()
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    if (!query.exec(QStringLiteral("ALTER TABLE \"forms\" ADD COLUMN \"form_key\" TEXT NOT NULL DEFAULT ''")))
        return query.lastError().text();
    return QString();
}

// Moves the unreadable file and its PDFs into a folder of their own, so that
// nothing is lost and a fresh history can start.
void THistoryStore::setAside(const QString &reason)
{
    closedCleanly_ = false;
    QSqlDatabase::database(connection_, false).close();
    const QString asideName = QStringLiteral("damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir folder(folder_);
    folder.mkpath(asideName);
    const QString aside = folder.filePath(asideName);
    const bool moved = QFile::rename(DatabaseFile(), QDir(aside).filePath(DatabaseName))
                       || QFile::remove(DatabaseFile());
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(DatabaseFile() + suffix, QDir(aside).filePath(DatabaseName + suffix));
    QFile::rename(forms_.Path(), QDir(aside).filePath(FormsName));
    QDir().mkpath(forms_.Path());
    if (!moved)
        throw THistoryError(QStringLiteral("The damaged submission history %1 cannot be set aside.")
                                .arg(QDir::toNativeSeparators(DatabaseFile())).toStdString());
    recoveryMessage_ = QStringLiteral("The submission history could not be read (%1). It has been moved to %2, "
                                      "and a new, empty history has been started.")
                           .arg(reason, QDir::toNativeSeparators(aside));
}

// Each PDF lies in a folder of its own under its form file name, so that a
// resend carries the name the department knows. The stem holds the sample
// name as typed; it never leads out of that folder.
QString THistoryStore::pdfFileName(const THistoryEntry &entry)
{
    static const QRegularExpression unsafe(QStringLiteral("[/\\\\\\x00-\\x1f]|^\\."));
    QString name = entry.FileStem.left(150);
    name.replace(unsafe, QStringLiteral("_"));
    if (name.isEmpty())
        name = QStringLiteral("form");
    return QStringLiteral("%1-%2/%3.pdf")
        .arg(entry.IssuedAt.toUTC().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")))
        .arg(entry.Id)
        .arg(name);
}

void THistoryStore::Add(THistoryEntry &entry, const QByteArray &pdf)
{
    const QString folderProblem = forms_.CheckFolder();
    if (!folderProblem.isEmpty())
        throw THistoryError(QStringLiteral("The form cannot be kept in the submission history: %1").arg(folderProblem).toStdString());
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    try {
        QSqlQuery insert = exec(db,
                                QStringLiteral("INSERT INTO \"forms\" (\"kind\", \"sample_name\", \"file_stem\", \"issued_at\", "
                                               "\"name_id\", \"internal\", \"counted\", \"mail_state\", \"pdf_file\", \"form_key\") "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?)"),
                                {Issuing::FormKindName(entry.Kind), entry.SampleName, entry.FileStem,
                                 TimeText(entry.IssuedAt), entry.NameID, int(entry.Internal), CountValue(entry.Count),
                                 MailText(entry.Mail), entry.FormKey.isNull() ? QStringLiteral("") : entry.FormKey});
        entry.Id = insert.lastInsertId().toLongLong();
        textIndex_.Add(entry.Id, entry.SampleName, entry.FileStem, entry.NameID);
        entry.PdfFile = pdfFileName(entry);
        exec(db, QStringLiteral("UPDATE \"forms\" SET \"pdf_file\" = ? WHERE \"id\" = ?"), {entry.PdfFile, entry.Id});
        const QString path = forms_.FilePath(entry.PdfFile);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            forms_.Remove(entry.PdfFile);
            // A full disk shows only as a short write.
            const bool full = QStorageInfo(forms_.Path()).bytesAvailable() < pdf.size();
            throw THistoryError(QStringLiteral("The form %1 cannot be kept in the submission history: %2")
                                    .arg(QDir::toNativeSeparators(path),
                                         full ? QStringLiteral("there is no room left on the disk") : file.errorString())
                                    .toStdString());
        }
        if (!db.commit()) {
            forms_.Remove(entry.PdfFile);
            fail(QStringLiteral("The submission history cannot be written"), db.lastError());
        }
    } catch (...) {
        db.rollback();
        entry.Id = 0;
        entry.PdfFile.clear();
        throw;
    }
}

QList<THistoryEntry> THistoryStore::Entries() const
{
    QList<THistoryEntry> entries;
    ReadEntries([&entries](const THistoryEntry &entry) { entries << entry; });
    return entries;
}

void THistoryStore::ReadEntries(const std::function<void(const THistoryEntry &)> &each) const
{
    QSqlQuery query = exec(QSqlDatabase::database(connection_, false),
                           QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM \"forms\" ORDER BY \"issued_at\" DESC, \"id\" DESC"));
    while (query.next())
        each(EntryFrom(query));
}

QList<THistoryEntry> THistoryStore::Page(const THistoryListing &listing, const std::optional<THistoryCursor> &after,
                                         int limit, THistoryCursor *last) const
{
    QVariantList values;
    const QString sql = Query::PageSql(listing, after, limit, textIndex_.PhraseFor(listing.Text), values);
    QSqlQuery query = exec(QSqlDatabase::database(connection_, false), sql, values);
    QList<THistoryEntry> entries;
    while (query.next()) {
        entries << EntryFrom(query);
        if (last)
            *last = THistoryCursor{query.value(12).toString(), query.value(11).toString(), entries.last().Id};
    }
    return entries;
}

std::optional<THistoryEntry> THistoryStore::FindByStem(const QString &stem) const
{
    QSqlQuery query = exec(QSqlDatabase::database(connection_, false),
                           QStringLiteral("SELECT ") + Columns
                               + QStringLiteral(" FROM \"forms\" WHERE \"file_stem\" = ? ORDER BY \"issued_at\" DESC, \"id\" DESC LIMIT 1"),
                           {stem});
    if (!query.next())
        return std::nullopt;
    return EntryFrom(query);
}

void THistoryStore::SetMailState(qint64 id, TMailState state)
{
    exec(QSqlDatabase::database(connection_, false), QStringLiteral("UPDATE \"forms\" SET \"mail_state\" = ? WHERE \"id\" = ?"),
         {MailText(state), id});
}

void THistoryStore::SetState(qint64 id, TCountState count, TMailState mail)
{
    exec(QSqlDatabase::database(connection_, false),
         QStringLiteral("UPDATE \"forms\" SET \"counted\" = ?, \"mail_state\" = ? WHERE \"id\" = ?"),
         {CountValue(count), MailText(mail), id});
}

int THistoryStore::RemoveIssuedBefore(const QDateTime &cutoff, QStringList *skipped)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QList<QPair<QString, QString>> files; // stem, PDF
    QSqlQuery old = exec(db, QStringLiteral("SELECT \"file_stem\", \"pdf_file\" FROM \"forms\" WHERE \"issued_at\" < ?"),
                         {TimeText(cutoff)});
    while (old.next())
        files.append({old.value(0).toString(), old.value(1).toString()});
    old.finish();
    if (files.isEmpty())
        return 0;
    if (!db.transaction())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    try {
        textIndex_.RemoveIssuedBefore(TimeText(cutoff));
        exec(db, QStringLiteral("DELETE FROM \"forms\" WHERE \"issued_at\" < ?"), {TimeText(cutoff)});
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    // A PDF without a record is harmless; a record without its PDF is not.
    for (const auto &[stem, pdfFile] : files) {
        const QString problem = forms_.Remove(pdfFile);
        if (!problem.isEmpty() && skipped)
            *skipped << QStringLiteral("The old form %1 was removed from the history, but not \"%2\": %3.")
                            .arg(stem, pdfFile, problem);
    }
    return int(files.size());
}

} // namespace Quorvel::History
