#include "thistorystore.h"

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
#include <atomic>

namespace Quorvel::History {

namespace {

const QString DatabaseName = QStringLiteral("history.sqlite");
const QString FormsName = QStringLiteral("forms");
const QString Columns = QStringLiteral(
    "\"id\", \"kind\", \"sample_name\", \"file_stem\", \"issued_at\", \"name_id\", \"internal\", \"counted\", "
    "\"mail_state\", \"pdf_file\"");

QString timeText(const QDateTime &time)
{
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

[[noreturn]] void fail(const QString &what, const QSqlError &error)
{
    throw THistoryError((what + QStringLiteral(": ") + error.text()).toStdString());
}

QSqlQuery exec(const QSqlDatabase &db, const QString &sql, const QVariantList &values = {})
{
    QSqlQuery query(db);
    if (!query.prepare(sql))
        fail(QStringLiteral("The submission history failed"), query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        fail(QStringLiteral("The submission history failed"), query.lastError());
    return query;
}

THistoryEntry entryFrom(const QSqlQuery &query)
{
    THistoryEntry entry;
    entry.Id = query.value(0).toLongLong();
    entry.Kind = Issuing::FormKindFromText(query.value(1).toString()).value_or(Issuing::TFormKind::MS);
    entry.SampleName = query.value(2).toString();
    entry.FileStem = query.value(3).toString();
    entry.IssuedAt = QDateTime::fromString(query.value(4).toString(), Qt::ISODateWithMs);
    entry.NameID = query.value(5).toString();
    entry.Internal = query.value(6).toBool();
    entry.Counted = query.value(7).toBool();
    entry.Mail = MailStateFromText(query.value(8).toString());
    entry.PdfFile = query.value(9).toString();
    return entry;
}

} // namespace

THistoryStore::THistoryStore(const QString &folder) : folder_(folder)
{
    static std::atomic<int> instances{0};
    connection_ = QStringLiteral("quorvel-history-%1").arg(++instances);
    open();
}

THistoryStore::~THistoryStore()
{
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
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

QString THistoryStore::formsFolder() const
{
    return QDir(folder_).filePath(FormsName);
}

QString THistoryStore::PdfPath(const THistoryEntry &entry) const
{
    return QDir(formsFolder()).filePath(entry.PdfFile);
}

void THistoryStore::open()
{
    if (!QDir().mkpath(formsFolder()))
        throw THistoryError(QStringLiteral("The folder %1 for the submission history cannot be created.")
                                .arg(QDir::toNativeSeparators(folder_)).toStdString());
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
}

// Empty when the file holds a usable history (a new file gets its table).
QString THistoryStore::checkSchema()
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("PRAGMA quick_check")))
        return query.lastError().text();
    if (!query.next() || query.value(0).toString() != u"ok")
        return QStringLiteral("the file is damaged");
    if (!query.exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"forms\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"kind\" TEXT NOT NULL, \"sample_name\" TEXT NOT NULL, \"file_stem\" TEXT NOT NULL, "
            "\"issued_at\" TEXT NOT NULL, \"name_id\" TEXT NOT NULL, \"internal\" INTEGER NOT NULL, "
            "\"counted\" INTEGER NOT NULL, \"mail_state\" TEXT NOT NULL, \"pdf_file\" TEXT NOT NULL)")))
        return query.lastError().text();
    // SQLite reads an unknown quoted column name as a text, so the columns are compared by name.
    if (!query.exec(QStringLiteral("PRAGMA table_info(\"forms\")")))
        return query.lastError().text();
    QStringList columns;
    while (query.next())
        columns << QStringLiteral("\"%1\"").arg(query.value(1).toString());
    if (columns.join(QStringLiteral(", ")) != Columns)
        return QStringLiteral("the table of forms is not the history's");
    return QString();
}

// Moves the unreadable file and its PDFs into a folder of their own, so that
// nothing is lost and a fresh history can start.
void THistoryStore::setAside(const QString &reason)
{
    QSqlDatabase::database(connection_, false).close();
    const QString asideName = QStringLiteral("damaged-") + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QDir folder(folder_);
    folder.mkpath(asideName);
    const QString aside = folder.filePath(asideName);
    const bool moved = QFile::rename(DatabaseFile(), QDir(aside).filePath(DatabaseName))
                       || QFile::remove(DatabaseFile());
    for (const QString &suffix : {QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::rename(DatabaseFile() + suffix, QDir(aside).filePath(DatabaseName + suffix));
    QFile::rename(formsFolder(), QDir(aside).filePath(FormsName));
    QDir().mkpath(formsFolder());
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

void THistoryStore::removePdf(const QString &pdfFile) const
{
    if (pdfFile.isEmpty())
        return;
    const QString path = QDir(formsFolder()).filePath(pdfFile);
    QFile::remove(path);
    QDir().rmdir(QFileInfo(path).absolutePath());
}

void THistoryStore::Add(THistoryEntry &entry, const QByteArray &pdf)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    try {
        QSqlQuery insert = exec(db,
                                QStringLiteral("INSERT INTO \"forms\" (\"kind\", \"sample_name\", \"file_stem\", \"issued_at\", "
                                               "\"name_id\", \"internal\", \"counted\", \"mail_state\", \"pdf_file\") "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?, '')"),
                                {Issuing::FormKindName(entry.Kind), entry.SampleName, entry.FileStem,
                                 timeText(entry.IssuedAt), entry.NameID, int(entry.Internal), int(entry.Counted),
                                 MailStateText(entry.Mail)});
        entry.Id = insert.lastInsertId().toLongLong();
        entry.PdfFile = pdfFileName(entry);
        exec(db, QStringLiteral("UPDATE \"forms\" SET \"pdf_file\" = ? WHERE \"id\" = ?"), {entry.PdfFile, entry.Id});
        QDir().mkpath(QFileInfo(PdfPath(entry)).absolutePath());
        QSaveFile file(PdfPath(entry));
        if (!file.open(QIODevice::WriteOnly) || file.write(pdf) != pdf.size() || !file.commit()) {
            removePdf(entry.PdfFile);
            throw THistoryError(QStringLiteral("The form %1 cannot be kept in the submission history: %2")
                                    .arg(QDir::toNativeSeparators(PdfPath(entry)), file.errorString()).toStdString());
        }
        if (!db.commit()) {
            removePdf(entry.PdfFile);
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
    QSqlQuery query = exec(QSqlDatabase::database(connection_, false),
                           QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM \"forms\" ORDER BY \"issued_at\" DESC, \"id\" DESC"));
    QList<THistoryEntry> entries;
    while (query.next())
        entries << entryFrom(query);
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
    return entryFrom(query);
}

void THistoryStore::SetMailState(qint64 id, TMailState state)
{
    exec(QSqlDatabase::database(connection_, false), QStringLiteral("UPDATE \"forms\" SET \"mail_state\" = ? WHERE \"id\" = ?"),
         {MailStateText(state), id});
}

int THistoryStore::RemoveIssuedBefore(const QDateTime &cutoff)
{
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QStringList files;
    QSqlQuery old = exec(db, QStringLiteral("SELECT \"pdf_file\" FROM \"forms\" WHERE \"issued_at\" < ?"), {timeText(cutoff)});
    while (old.next())
        files << old.value(0).toString();
    if (files.isEmpty())
        return 0;
    if (!db.transaction())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    try {
        exec(db, QStringLiteral("DELETE FROM \"forms\" WHERE \"issued_at\" < ?"), {timeText(cutoff)});
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit())
        fail(QStringLiteral("The submission history cannot be written"), db.lastError());
    // A PDF without a record is harmless; a record without its PDF is not.
    for (const QString &file : files)
        removePdf(file);
    return int(files.size());
}

} // namespace Quorvel::History
