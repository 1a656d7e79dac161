/*
 * Holds the institute connection and the queries that run on it, and turns their rows into lists
 * and users. Connect opens the fixed queries together; a member lookup connects afresh and then
 * searches the rows already read. The catalogue loaders take turns on one shared query, replacing
 * its SQL each time, so only one of their results is open at once. The same connection can be
 * pointed at a local SQLite file instead, where the queries stay closed until a loader opens the
 * shared one.
 */
#include "tquorveldm.h"

#include "databaseerror.h"
#include "messages.h"
#include "orderlystop.h"
#include "programfolder.h"
#include "tuserdatafile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace Quorvel::Db {

namespace {

// The only columns the member list may be sorted by. CheckedMemberSortColumn compares with case,
// so a new entry must be in upper case to be reachable without quotes.
const QStringList MemberColumns{
    QStringLiteral("ID"),          QStringLiteral("GROUP"),           QStringLiteral("KURZ"),
    QStringLiteral("TITLE"),       QStringLiteral("NAME"),            QStringLiteral("SURNAME"),
    QStringLiteral("BIRTHNAME"),   QStringLiteral("ROOM"),            QStringLiteral("REMARK"),
    QStringLiteral("EMAIL"),       QStringLiteral("PHONE"),           QStringLiteral("MOBIL"),
    QStringLiteral("FAX"),         QStringLiteral("OLDVALUE"),        QStringLiteral("LOCKED"),
    QStringLiteral("AKTUAL"),      QStringLiteral("ENTRYDATE"),       QStringLiteral("EXITDATE"),
    QStringLiteral("DEFAULT_CC_KURZ"), QStringLiteral("NMRDATE"),     QStringLiteral("MSDATE"),
    QStringLiteral("PERMANENT"),   QStringLiteral("WEIBLICH")};

// Trims what a Delphi-style Trim removes: every character up to and including
// the blank (blanks and control characters), at both ends.
QString trimBlanksAndControls(const QString &text)
{
    // Two blanks, AB and a tab give begin 2 and end 4, hence AB. For text made of blanks alone
    // begin runs up to end, the second loop does nothing and the result is empty. A no-break space
    // (0xA0) stays.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

// Expects lists to be open already. The fill function gets only the record and reads the columns
// from the query itself, so it must use the same query whose cursor moves here.
template <typename Record, typename Fill>
const QList<Record> &loadRecords(TQuery &lists, QList<Record> &list, Fill fill)
{
    list.clear();
    for (bool more = lists.First(); more; more = lists.Next()) {
        Record record;
        fill(record);
        list.append(std::move(record));
    }
    return list;
}

} // namespace

TQuorvelDM::TQuorvelDM() : TQuorvelDM(TDatabaseSettings::FromSiteConfig()) {}

// The queries keep a reference to connection_, which the class declares ahead of them: it is built
// before them and destroyed after them. Keep that order when adding members.
TQuorvelDM::TQuorvelDM(TDatabaseSettings settings)
    : settings_(std::move(settings)),
      connection_(QStringLiteral("institute")),
      controlConnection_(QStringLiteral("control")),
      queryGroup_(connection_, {QStringLiteral("Select * from Groups")}),
      queryLists_(connection_, {QStringLiteral("Select * from Groups")}),
      queryActiveMember_(connection_, {QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\"")}),
      queryFormerMembers_(connection_, {QStringLiteral("select * from \"FORMERMEMBERS\"")}),
      queryReport_(connection_, {QStringLiteral("select * from GROUPS,  ACTUALMEMBERS"),
                                 QStringLiteral("where \"GROUPS\".\"GROUP\" = \"ACTUALMEMBERS\".\"GROUP\""),
                                 QStringLiteral("order by \"GROUPS\".\"GROUP\", \"ACTUALMEMBERS\".\"SURNAME\"")}),
      queryReportInst_(connection_, {QStringLiteral("select * from Inst")}),
      queryReportGroups_(connection_, {QStringLiteral("select * from Groups"),
                                       QStringLiteral("where \"GROUPS\".\"ACTIVE\" = 1"),
                                       QStringLiteral("order by \"GROUPS\".\"FULLTEXT\" ASC")})
{
    connection_.SetFirebird(settings_.Server, settings_.Database);
    controlConnection_.SetFirebird(settings_.ControlServer, settings_.ControlDatabase);
    connection_.SetStatementTimeout(settings_.StatementTimeoutSeconds);
    controlConnection_.SetStatementTimeout(settings_.StatementTimeoutSeconds);
    CloseAll();
    controlConnection_.Close();
}

TQuorvelDM::~TQuorvelDM()
{
    CloseAll();
    controlConnection_.Close();
}

void TQuorvelDM::deactivateQueries()
{
    // Only the results go; the SQL text and bound values stay, which is what lets Connect open the
    // same queries again.
    for (TQuery *query : {&queryGroup_, &queryLists_, &queryActiveMember_, &queryFormerMembers_, &queryReport_,
                          &queryReportInst_, &queryReportGroups_})
        query->Close();
}

void TQuorvelDM::CloseAll()
{
    // Results depend on the connection they were read from, so the queries are closed first. The
    // control connection is left alone; its owner closes it separately.
    deactivateQueries();
    connection_.Close();
}

bool TQuorvelDM::Connected() const
{
    return connection_.IsOpen();
}

bool TQuorvelDM::ControlConnected() const
{
    return controlConnection_.IsOpen();
}

// Gives false when the connection cannot be made or the server falls silent, and throws for other
// database errors. Each query runs with the SQL it was given last, so a text set by ReloadMembers
// or SelectOtherInstitutes is still in force after a reconnect.
bool TQuorvelDM::Connect(const QString &user, const QString &password)
{
    CloseAll();
    connection_.SetLogin(user, password);
    QString error;
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, &error))
        Messages::Show(QString::fromLatin1(ConnectionErrorCaption), error, MessageKind::Error, MessageButtons::Ok);
    if (!connection_.IsOpen())
        return false;
    try {
        // One transaction for all seven rather than one each: every start and
        // every end of a transaction is a wait for the server. The rows are
        // read before it ends, except those of the former members: opened
        // but never read, and a table that grows with the years.
        connection_.Atomically([this] {
            for (TQuery *query : {&queryGroup_, &queryLists_, &queryActiveMember_, &queryReport_, &queryReportInst_,
                                  &queryReportGroups_, &queryFormerMembers_})
                query->Open(query == &queryFormerMembers_ ? TQuery::TFetch::OnDemand : TQuery::TFetch::AllRows);
        });
    } catch (const DatabaseError &e) {
        // A server that falls silent right after the attach failed the
        // connection as much as one that never answered.
        if (!e.IsServerSilent())
            throw;
        // Some of the queries may be open by now, so everything is closed before the message
        // appears and the caller gets false with nothing half open.
        CloseAll();
        Messages::Show(QString::fromLatin1(ConnectionErrorCaption), e.Text(), MessageKind::Error, MessageButtons::Ok);
        return false;
    }
    return true;
}

bool TQuorvelDM::ConnectInstitute()
{
    return Connect(settings_.User, settings_.Password);
}

// Directs both connections to the new database, but leaves settings_ as it was. The control
// connection comes first: if it fails, the error is thrown and the institute connection is not
// tried.
void TQuorvelDM::SetServer(const QString &server, const QString &database)
{
    CloseAll();
    connection_.SetFirebird(server, database);

    // The user-control connection is opened only when the site gives it an
    // account; nothing is read through it.
    controlConnection_.Close();
    controlConnection_.SetFirebird(server, database);
    if (!settings_.ControlUser.isEmpty()) {
        controlConnection_.SetLogin(settings_.ControlUser, settings_.ControlPassword);
        QString error;
        if (!controlConnection_.Open(settings_.ConnectTimeoutSeconds, &error))
            throw DatabaseError(error);
    }

    // A failed institute connection is handed to OrderlyStop instead of being thrown. Callers get
    // no result from this method; Connected tells them the state.
    if (!ConnectInstitute())
        OrderlyStop::Request(QString(), QString::fromLatin1(ConnectionErrorCaption));
}

bool TQuorvelDM::OpenLocalDatabase()
{
    return OpenLocalDatabaseFile(ProgramFolder::DataFile(QString::fromLatin1(LocalDatabaseFileName)));
}

// The connection is set to SQLite before the file is checked, so it stays that way even when false
// is returned. Connect sets only the login; going back to the institute takes SetServer.
bool TQuorvelDM::OpenLocalDatabaseFile(const QString &path)
{
    CloseAll();
    connection_.SetSQLite(path);
    // SQLite would create a missing file; an empty database is no local
    // database, so a missing file fails here.
    if (!QFileInfo(path).isFile())
        return false;
    // No error text is asked for and no message shown: the caller learns of the failure only
    // through the result.
    if (!connection_.Open(settings_.ConnectTimeoutSeconds, nullptr))
        return false;
    // Unlike Connect, this leaves the fixed queries closed. The catalogue loaders open queryLists_
    // themselves and need nothing more.
    deactivateQueries();
    return true;
}

bool TQuorvelDM::ReadExternalUser(const QString &folder, TUser &user)
{
    return TUserDataFile::ReadFile(QDir(folder).filePath(QString::fromLatin1(TUserDataFile::FileName)), user);
}

QString TQuorvelDM::UserDataDigest(const QString &text)
{
    return TUserDataFile::Digest(text);
}

// Catalogues ---------------------------------------------------------------

void TQuorvelDM::openList(const char *table, const char *sortColumn)
{
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // come from literals in the loaders. TOXICITY with TOX gives select * from "TOXICITY" order by
    // TOX. With a null sort column the rows come in whatever order the server gives.
    QStringList sql{QStringLiteral("select *"), QStringLiteral("from \"%1\"").arg(QLatin1String(table))};
    if (sortColumn)
        sql << QStringLiteral("order by %1").arg(QLatin1String(sortColumn));
    // This closes the result of the list loaded before, so one list must be read to its end before
    // the next is opened.
    queryLists_.SetSQL(sql);
    queryLists_.Open();
}

QStringList &TQuorvelDM::loadTexts(QStringList &list, const char *table, const char *column)
{
    // Cleared before the query opens: if opening fails, the list is empty instead of holding the
    // rows of an earlier load. The one column is both the sort key and the text read, and a NULL
    // becomes an empty entry.
    list.clear();
    openList(table, column);
    const QString name = QLatin1String(column);
    for (bool more = queryLists_.First(); more; more = queryLists_.Next())
        list.append(queryLists_.AsString(name));
    return list;
}

const QStringList &TQuorvelDM::LoadToxicity()
{
    return loadTexts(toxicity_, "TOXICITY", "TOX");
}

const QStringList &TQuorvelDM::LoadProperties()
{
    return loadTexts(properties_, "PROPERTIES", "PROPERTY");
}

const QStringList &TQuorvelDM::LoadPropertiesCHN()
{
    return loadTexts(propertiesCHN_, "PROPERTIES_CHN", "PROPERTY");
}

const QStringList &TQuorvelDM::LoadPropertiesXPS()
{
    return loadTexts(propertiesXPS_, "PROPERTIES_XPS", "PROPERTY");
}

const QStringList &TQuorvelDM::LoadXPSExports()
{
    return loadTexts(xpsExports_, "XPS_EXPORTS", "EXPORTS");
}

const QStringList &TQuorvelDM::LoadPurification()
{
    return loadTexts(purification_, "PURIFICATION", "METHOD");
}

const QList<TXPSAddExperiment> &TQuorvelDM::LoadXPSAddExperiments()
{
    // loadRecords clears the list too, but only once the query is open. Clearing here as well
    // keeps old records from surviving a failed open; the other record loaders do the same.
    xpsAddExperiments_.clear();
    openList("XPS_ADDEXPERIMENTS", "METHOD");
    return loadRecords(queryLists_, xpsAddExperiments_, [this](TXPSAddExperiment &r) {
        r.Method = queryLists_.AsString(QStringLiteral("METHOD"));
        r.Short = queryLists_.AsString(QStringLiteral("SHORT"));
        r.Comment = queryLists_.AsString(QStringLiteral("COMMENT"));
    });
}

const QList<TMSSolvent> &TQuorvelDM::LoadMSSolvents()
{
    msSolvents_.clear();
    openList("MS_SOLVENTS", "SOLVENT");
    return loadRecords(queryLists_, msSolvents_, [this](TMSSolvent &r) {
        r.Solvent = queryLists_.AsString(QStringLiteral("SOLVENT"));
        r.Short = queryLists_.AsString(QStringLiteral("SHORT"));
        r.Applicable = queryLists_.AsInteger(QStringLiteral("APPLICABLE"));
    });
}

const QList<TMSRequest> &TQuorvelDM::LoadMSRequests()
{
    msRequests_.clear();
    openList("MS_REQUEST2", "REQUEST");
    return loadRecords(queryLists_, msRequests_, [this](TMSRequest &r) {
        r.Request = queryLists_.AsString(QStringLiteral("REQUEST"));
        r.ReqComment = queryLists_.AsString(QStringLiteral("REQCOMMENT"));
    });
}

const QList<TMSMethod> &TQuorvelDM::LoadMSMethods()
{
    msMethods_.clear();
    openList("MS_METHOD", "METHOD");
    return loadRecords(queryLists_, msMethods_, [this](TMSMethod &r) {
        r.Method = queryLists_.AsString(QStringLiteral("METHOD"));
        r.Short = queryLists_.AsString(QStringLiteral("SHORT"));
        r.Comment = queryLists_.AsString(QStringLiteral("COMMENT"));
    });
}

const QList<TMSSeparation> &TQuorvelDM::LoadMSSeparations()
{
    msSeparations_.clear();
    openList("MS_SEPARATION", "SEPARATION");
    return loadRecords(queryLists_, msSeparations_, [this](TMSSeparation &r) {
        r.Separation = queryLists_.AsString(QStringLiteral("SEPARATION"));
        r.Comment = queryLists_.AsString(QStringLiteral("COMMENT"));
        r.Hint = queryLists_.AsString(QStringLiteral("HINT"));
        r.Label = queryLists_.AsString(QStringLiteral("LABEL"));
    });
}

// One transaction for all lists: the lists agree with each other, and the
// server starts and ends one transaction instead of one per list. Nothing is
// written in it.
TCatalogueLists TQuorvelDM::LoadCatalogues()
{
    TCatalogueLists lists;
    // The eleven loaders share queryLists_ and so must run one after another. The organisation
    // parameters are not among them and are loaded on their own.
    connection_.Atomically([&] {
        lists.Toxicity = LoadToxicity();
        lists.Properties = LoadProperties();
        lists.PropertiesCHN = LoadPropertiesCHN();
        lists.PropertiesXPS = LoadPropertiesXPS();
        lists.XPSExports = LoadXPSExports();
        lists.Purification = LoadPurification();
        lists.XPSAddExperiments = LoadXPSAddExperiments();
        lists.MSSolvents = LoadMSSolvents();
        lists.MSRequests = LoadMSRequests();
        lists.MSMethods = LoadMSMethods();
        lists.MSSeparations = LoadMSSeparations();
        queryLists_.Close(); // its cursor ends with the transaction
    });
    return lists;
}

const QList<TParameter> &TQuorvelDM::LoadOrganisation()
{
    organisation_.clear();
    // No sort column, so nothing may rely on the order of the parameters; they are to be found by
    // name.
    openList("ORGANISATION", nullptr);
    return loadRecords(queryLists_, organisation_, [this](TParameter &r) {
        r.Name = queryLists_.AsString(QStringLiteral("PARAMETER_NAME"));
        r.Value = queryLists_.AsString(QStringLiteral("PARAMETER"));
    });
}

// Members ------------------------------------------------------------------

TUser TQuorvelDM::lookUp(const QString &nameID, const QString *surname)
{
    TUser user;
    // An ID of -1 means not found. Every early return below gives it: no connection, unknown KURZ,
    // wrong surname or locked member. The caller cannot tell these apart.
    user.ID = -1;
    // Connecting again closes and reopens all the queries, so the search sees the members as they
    // are now. Any cursor or result a caller held on them is gone afterwards.
    if (!ConnectInstitute())
        return user;

    TQuery &members = queryActiveMember_;
    // Only the first row with this KURZ is looked at; if its surname differs or it is locked, no
    // further row is tried.
    if (!members.Locate(QStringLiteral("KURZ"), nameID, {.CaseInsensitive = true, .PartialKey = false}))
        return user;
    // The stored surname is upper-cased but not trimmed: a stored trailing
    // blank never matches.
    if (surname
        && trimBlanksAndControls(surname->toUpper()) != members.AsString(QStringLiteral("SURNAME")).toUpper())
        return user;
    // Applies to both lookups, so a locked member is not found as a supervisor either.
    if (members.AsInteger(QStringLiteral("LOCKED")) != 0)
        return user;

    user.Surname = members.AsString(QStringLiteral("SURNAME"));
    user.FirstName = members.AsString(QStringLiteral("NAME"));
    user.NameID = members.AsString(QStringLiteral("KURZ"));
    user.EMail = members.AsString(QStringLiteral("EMAIL"));
    user.Phone = members.AsString(QStringLiteral("PHONE"));
    user.Group = members.AsString(QStringLiteral("GROUP"));
    user.LastMS = members.AsString(surname ? QStringLiteral("AKTUAL") : QStringLiteral("MSDATE"));
    user.NMRDate = members.AsString(QStringLiteral("NMRDATE"));
    user.ExitDate = members.AsString(QStringLiteral("EXITDATE"));
    user.ID = members.AsInteger(QStringLiteral("ID"));
    // A group without a row in queryGroup_ does not spoil the lookup: the user is returned with a
    // valid ID and GroupLong is simply not filled.
    if (queryGroup_.Locate(QStringLiteral("GROUP"), user.Group, {.CaseInsensitive = true, .PartialKey = false}))
        user.GroupLong = queryGroup_.AsString(QStringLiteral("FULLTEXT"));
    return user;
}

TUser TQuorvelDM::FindMember(const QString &nameID, const QString &surname)
{
    return lookUp(nameID, &surname);
}

TUser TQuorvelDM::FindSupervisor(const QString &nameID)
{
    // The null surname skips the surname comparison, so the KURZ alone decides.
    return lookUp(nameID, nullptr);
}

void TQuorvelDM::ReloadMembers()
{
    // Takes away the filter SelectOtherInstitutes may have left, so that all rows of the table are
    // searched or shown again.
    queryActiveMember_.SetSQL(
        {QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\""), QStringLiteral("order by SURNAME")});
    queryActiveMember_.Open();
}

bool TQuorvelDM::IsNameIDFree(const QString &nameID)
{
    ReloadMembers();
    // PartialKey makes this stricter than the lookups: with ABC stored, AB already counts as
    // taken. The reload before it brings in members added since the last connect.
    return !queryActiveMember_.Locate(QStringLiteral("KURZ"), nameID, {.CaseInsensitive = true, .PartialKey = true});
}

QString TQuorvelDM::CheckedMemberSortColumn(const QString &sortExpression)
{
    // Group 2 holds a quoted name, group 3 a bare one. The table in front must be in upper case,
    // and anything after the column, such as DESC or a second column, makes the match fail.
    static const QRegularExpression form(
        QStringLiteral(R"re(^\s*(?:(?:"ACTUALMEMBERS"|ACTUALMEMBERS)\s*\.\s*)?("([A-Z_]+)"|([A-Za-z_]+))\s*$)re"));
    const QRegularExpressionMatch match = form.match(sortExpression);
    if (match.hasMatch()) {
        // A quoted name is case-sensitive in SQL and is taken as written; a bare one is raised to
        // upper case. ACTUALMEMBERS.surname becomes "ACTUALMEMBERS"."SURNAME", while "surname" in
        // quotes is refused.
        const QString column = match.captured(2).isEmpty() ? match.captured(3).toUpper() : match.captured(2);
        if (MemberColumns.contains(column))
            return QStringLiteral("\"ACTUALMEMBERS\".\"%1\"").arg(column);
    }
    throw DatabaseError(QStringLiteral("Unknown sort column for the member list: %1").arg(sortExpression));
}

void TQuorvelDM::SelectOtherInstitutes(const QString &excludedInstitute, const QString &sortExpression,
                                       bool ascending, bool includeLeft)
{
    // Checked before either query is touched, so a refused expression leaves both selections as
    // they were.
    const QString sortColumn = CheckedMemberSortColumn(sortExpression);
    const QVariantMap institute{{QStringLiteral("inst"), excludedInstitute}};

    // The CAST gives the parameter a type and length of its own, independent of the INST column.
    // Groups whose INST is NULL drop out, since a comparison with NULL is never true.
    queryGroup_.SetSQL({QStringLiteral("select *"), QStringLiteral("from \"GROUPS\""),
                        QStringLiteral("where \"INST\" <> CAST(:inst AS VARCHAR(255)) AND \"ACTIVE\" = 1"), QStringLiteral("order by FULLTEXT")},
                       institute);
    queryGroup_.Open();

    QStringList sql{QStringLiteral("select *"),
                    QStringLiteral("from \"ACTUALMEMBERS\""),
                    QStringLiteral("where \"GROUP\" IN "),
                    QStringLiteral("(SELECT \"GROUP\" FROM \"GROUPS\""),
                    QStringLiteral("WHERE \"INST\" <> CAST(:inst AS VARCHAR(255))) AND")};
    // The lines so far end in AND, and so does this one. The LOCKED condition must therefore stay
    // last and unconditional to complete the clause.
    if (!includeLeft)
        sql << QStringLiteral("\"EXITDATE\" IS NULL AND");
    sql << QStringLiteral("\"LOCKED\" = 0");
    // LOWER makes the order independent of case. SURNAME ascending gives order by
    // LOWER("ACTUALMEMBERS"."SURNAME") ASC.
    sql << QStringLiteral("order by LOWER(%1) %2").arg(sortColumn, ascending ? u"ASC" : u"DESC");
    queryActiveMember_.SetSQL(sql, institute);
    queryActiveMember_.Open();
}

} // namespace Quorvel::Db
