/*
 * Keeps the received samples and the files already read in an SQLite database. Writes go through
 * exec inside transaction, so each public change is stored whole or not at all; reads run their
 * own queries. The methods share a named connection, looked up by connection_ at each use. A file
 * counts as read by its path, size and time of change together, and Samples works out second
 * copies at query time instead of storing them.
 */
#include "tintakelist.h"

#include "tformdocument.h"
#include "tintakewriter.h"

#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

namespace Quorvel::Intake {

namespace {

// The order matters: sampleFrom reads these 15 columns by position, Add binds its values in the
// same order, and Samples expects its extra column right after them at index 15. A new column has
// to be added in all of these places and in the table.
const QString SampleColumns = QStringLiteral(
    "\"id\", \"file\", \"page\", \"kind\", \"first_name\", \"surname\", \"group_name\", \"sample_name\", "
    "\"formula\", \"file_stem\", \"abbreviation\", \"department_page\", \"problems\", \"received_at\", \"state\"");

// Problems are kept one a line; a problem text is a single line.
const QChar ProblemSeparator = u'\n';

// Goes through IntakeKindName so that the words are written down in one place; a word that matches
// none gives Unknown.
TIntakeKind kindFromName(const QString &name)
{
    for (TIntakeKind kind : {TIntakeKind::MS, TIntakeKind::CHN, TIntakeKind::XPS})
        if (IntakeKindName(kind) == name)
            return kind;
    return TIntakeKind::Unknown;
}

// The reverse of SampleStateText; other text counts as New.
TSampleState stateFromText(const QString &text)
{
    if (text == u"received")
        return TSampleState::Received;
    if (text == u"done")
        return TSampleState::Done;
    return TSampleState::New;
}

// The file as it is now: its path, size and time of change.
QVariantList fileStamp(const QString &path)
{
    const QFileInfo info(path);
    // Add and HasRead both bind these three values by position, in the column order of "files".
    // UTC keeps the stamp the same when the local time zone or summer time changes.
    return {info.absoluteFilePath(), info.size(), info.lastModified().toUTC().toString(Qt::ISODateWithMs)};
}

TReceivedSample sampleFrom(const QSqlQuery &query)
{
    TReceivedSample sample;
    TIntakeRecord &r = sample.Record;
    sample.Id = query.value(0).toLongLong();
    r.File = query.value(1).toString();
    r.Page = query.value(2).toInt();
    r.Kind = kindFromName(query.value(3).toString());
    r.FirstName = query.value(4).toString();
    r.Surname = query.value(5).toString();
    r.Group = query.value(6).toString();
    r.SampleName = query.value(7).toString();
    r.Formula = query.value(8).toString();
    r.FileStem = query.value(9).toString();
    r.Abbreviation = query.value(10).toString();
    r.DepartmentPage = query.value(11).toString();
    const QString problems = query.value(12).toString();
    // Splitting an empty text would give a list with one empty problem instead of no problems.
    r.Problems = problems.isEmpty() ? QStringList() : problems.split(ProblemSeparator);
    sample.ReceivedAt = QDateTime::fromString(query.value(13).toString(), Qt::ISODateWithMs);
    sample.ReceivedAt.setTimeSpec(Qt::UTC);
    sample.State = stateFromText(query.value(14).toString());
    return sample;
}

} // namespace

// These words are stored in the "state" column as well as shown in the CSV, so they have to stay
// in step with stateFromText.
QString SampleStateText(TSampleState state)
{
    switch (state) {
    case TSampleState::Received: return QStringLiteral("received");
    case TSampleState::Done: return QStringLiteral("done");
    case TSampleState::New: break;
    }
    return QStringLiteral("new");
}

// Qt registers connections by name for the whole program; a fresh UUID lets several lists be open
// at once without replacing each other's connection.
TIntakeList::TIntakeList(const QString &file)
    : connection_(QStringLiteral("intake-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
{
    if (!QDir().mkpath(QFileInfo(file).absolutePath()))
        throw TIntakeError(QStringLiteral("The folder of the intake list %1 cannot be created.")
                               .arg(QDir::toNativeSeparators(file)).toStdString());
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
    db.setDatabaseName(file);
    if (!db.open())
        throw TIntakeError(QStringLiteral("The intake list %1 cannot be opened: %2")
                               .arg(QDir::toNativeSeparators(file), db.lastError().text()).toStdString());
    // Runs at each opening. IF NOT EXISTS leaves existing tables as they are, so a column added
    // here does not reach a list already on disk.
    transaction([this] {
        exec(QStringLiteral(
            "CREATE TABLE IF NOT EXISTS \"samples\" (\"id\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"file\" TEXT NOT NULL, \"page\" INTEGER NOT NULL, \"kind\" TEXT NOT NULL, \"first_name\" TEXT NOT NULL, "
            "\"surname\" TEXT NOT NULL, \"group_name\" TEXT NOT NULL, \"sample_name\" TEXT NOT NULL, "
            "\"formula\" TEXT NOT NULL, \"file_stem\" TEXT NOT NULL, \"abbreviation\" TEXT NOT NULL, "
            "\"department_page\" TEXT NOT NULL, \"problems\" TEXT NOT NULL, \"received_at\" TEXT NOT NULL, "
            "\"state\" TEXT NOT NULL)"));
        // With all three columns in the key, a file saved again under the same path gets a row of
        // its own.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"files\" (\"path\" TEXT NOT NULL, \"size\" INTEGER NOT NULL, "
                            "\"modified\" TEXT NOT NULL, PRIMARY KEY (\"path\", \"size\", \"modified\"))"));
        // Serves the search for older samples with the same stem in Samples.
        exec(QStringLiteral("CREATE INDEX IF NOT EXISTS \"samples_stem\" ON \"samples\" (\"file_stem\")"));
    });
}

TIntakeList::~TIntakeList()
{
    // The handle is a temporary that is gone after this statement; removeDatabase expects no
    // handle to the connection to be left. The false keeps Qt from opening the database just to
    // close it.
    QSqlDatabase::database(connection_, false).close();
    QSqlDatabase::removeDatabase(connection_);
}

// Gives the path alone; the constructor creates the folder.
QString TIntakeList::DefaultFile()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("QuorvelMS/Intake/intake.sqlite"));
}

QList<TReceivedSample> TIntakeList::Samples() const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    // A second copy: an older sample carries the same form file stem.
    if (!query.exec(QStringLiteral("SELECT %1, EXISTS (SELECT 1 FROM \"samples\" AS \"older\" WHERE "
                                   "\"older\".\"file_stem\" = \"samples\".\"file_stem\" AND \"older\".\"id\" < "
                                   "\"samples\".\"id\" AND \"samples\".\"file_stem\" <> '') FROM \"samples\" ORDER BY \"id\"")
                        .arg(SampleColumns)))
        throw TIntakeError(QStringLiteral("The intake list cannot be read: %1").arg(query.lastError().text()).toStdString());
    QList<TReceivedSample> samples;
    while (query.next()) {
        samples << sampleFrom(query);
        // With one stem in the rows 3, 7 and 9, row 3 is the original and 7 and 9 are second
        // copies. Samples without a stem are not compared.
        samples.last().SecondCopy = query.value(15).toBool();
    }
    return samples;
}

void TIntakeList::Add(const QString &path, const QList<TIntakeRecord> &records)
{
    const QString receivedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    // A value the form does not carry (a null text) is kept as an empty one.
    const QString valueSlots = QStringList(14, QStringLiteral("COALESCE(?, '')")).join(QStringLiteral(", "));
    // File and samples are stored together, so a failed insert does not leave the file marked as
    // read without its samples. A file that gave no records is still marked.
    transaction([&] {
        exec(QStringLiteral("INSERT OR IGNORE INTO \"files\" VALUES (?, ?, ?)"), fileStamp(path));
        // NULL for the id lets SQLite assign the next one; the 14 slots fill the other columns. Qt
        // binds a null QString as NULL, which the NOT NULL columns would refuse without COALESCE.
        for (const TIntakeRecord &r : records)
            exec(QStringLiteral("INSERT INTO \"samples\" (%1) VALUES (NULL, %2)").arg(SampleColumns, valueSlots),
                 {r.File, r.Page, IntakeKindName(r.Kind), r.FirstName, r.Surname, r.Group, r.SampleName, r.Formula,
                  r.FileStem, r.Abbreviation, r.DepartmentPage, r.Problems.join(ProblemSeparator), receivedAt,
                  SampleStateText(TSampleState::New)});
    });
}

// True only when path, size and time all match, so a file changed since it was read counts as
// unread.
bool TIntakeList::HasRead(const QString &path) const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(QStringLiteral("SELECT 1 FROM \"files\" WHERE \"path\" = ? AND \"size\" = ? AND \"modified\" = ?"));
    for (const QVariant &value : fileStamp(path))
        query.addBindValue(value);
    if (!query.exec())
        throw TIntakeError(QStringLiteral("The intake list cannot be read: %1").arg(query.lastError().text()).toStdString());
    return query.next();
}

void TIntakeList::SetState(qint64 id, TSampleState state)
{
    // An id that is not in the list changes no row and raises no error.
    transaction([&] {
        exec(QStringLiteral("UPDATE \"samples\" SET \"state\" = ? WHERE \"id\" = ?"), {SampleStateText(state), id});
    });
}

QByteArray TIntakeList::Csv() const
{
    QStringList header;
    // The header comes from an empty record through the same Columns call as the rows, which keeps
    // names and values aligned.
    for (const auto &column : TIntakeWriter::Columns(TIntakeRecord()))
        header << column.first;
    header << QStringLiteral("problems") << QStringLiteral("receivedAt") << QStringLiteral("state")
           << QStringLiteral("secondCopy");
    QString out = header.join(u',') + QStringLiteral("\r\n");
    for (const TReceivedSample &sample : Samples()) {
        QStringList fields;
        for (const auto &column : TIntakeWriter::Columns(sample.Record))
            fields << TIntakeWriter::CsvField(column.second);
        // The problems are joined with "; " to keep them on one line. The three values after them
        // contain no comma, quote or line break and are written as they are.
        fields << TIntakeWriter::CsvField(sample.Record.Problems.join(QStringLiteral("; ")))
               << sample.ReceivedAt.toString(Qt::ISODate) << SampleStateText(sample.State)
               << (sample.SecondCopy ? QStringLiteral("yes") : QStringLiteral("no"));
        out += fields.join(u',') + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// Binds the values to the question marks in order. Its exception is what makes transaction roll
// back.
void TIntakeList::exec(const QString &sql, const QVariantList &values) const
{
    QSqlQuery query(QSqlDatabase::database(connection_, false));
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec())
        throw TIntakeError(QStringLiteral("The intake list cannot be written: %1").arg(query.lastError().text()).toStdString());
}

// All or nothing: a failed step rolls back what the work wrote before it.
void TIntakeList::transaction(const std::function<void()> &work)
{
    // SQLite does not nest transactions, so the work must not call a method that starts one, such
    // as Add or SetState.
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    if (!db.transaction())
        throw TIntakeError(QStringLiteral("The intake list cannot be written: %1").arg(db.lastError().text()).toStdString());
    try {
        work();
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        // Taken before the rollback, which can replace the connection's last error.
        const QString why = db.lastError().text();
        db.rollback();
        throw TIntakeError(QStringLiteral("The intake list cannot be written: %1").arg(why).toStdString());
    }
}

} // namespace Quorvel::Intake
