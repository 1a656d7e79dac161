#pragma once

#include "tcataloguelists.h"
#include "tconnection.h"
#include "tdatabasesettings.h"
#include "tmsmethod.h"
#include "tmsrequest.h"
#include "tmsseparation.h"
#include "tmssolvent.h"
#include "tparameter.h"
#include "tquery.h"
#include "tuser.h"
#include "txpsaddexperiment.h"

#include <QList>
#include <QStringList>

namespace Quorvel::Db {

// The database module: the institute connection with its queries, the
// catalogue loaders, the member lookups and the switch to the external users'
// local database. It owns every list it returns; a list stays valid until the
// same loader runs again.
class TQuorvelDM
{
public:
    static constexpr const char *ConnectionErrorCaption = "Quorvel Connection Error";
    static constexpr const char *LocalDatabaseFileName = "QuorvelMS.s3db";

    // Settings from the site configuration of this run.
    TQuorvelDM();
    explicit TQuorvelDM(TDatabaseSettings settings);
    ~TQuorvelDM();
    TQuorvelDM(const TQuorvelDM &) = delete;
    TQuorvelDM &operator=(const TQuorvelDM &) = delete;

    // Connections
    void CloseAll();
    bool Connect(const QString &user, const QString &password);
    bool ConnectInstitute();
    void SetServer(const QString &server, const QString &database);
    bool OpenLocalDatabase();
    bool OpenLocalDatabaseFile(const QString &path);

    // External users: the user file "UserData.ini" in folder (with or without
    // a trailing separator). Fills user from the file and tells whether it
    // exists and its digest matches.
    static bool ReadExternalUser(const QString &folder, TUser &user);
    static QString UserDataDigest(const QString &text);
    bool Connected() const;
    bool ControlConnected() const;
    const TConnection &FDConnection1() const { return connection_; }
    const TDatabaseSettings &Settings() const { return settings_; }

    // Catalogues: all lists at once, or one list at a time
    TCatalogueLists LoadCatalogues();
    const QStringList &LoadToxicity();
    const QStringList &LoadProperties();
    const QStringList &LoadPropertiesCHN();
    const QStringList &LoadPropertiesXPS();
    const QStringList &LoadXPSExports();
    const QStringList &LoadPurification();
    const QList<TXPSAddExperiment> &LoadXPSAddExperiments();
    const QList<TMSSolvent> &LoadMSSolvents();
    const QList<TMSRequest> &LoadMSRequests();
    const QList<TMSMethod> &LoadMSMethods();
    const QList<TMSSeparation> &LoadMSSeparations();
    const QList<TParameter> &LoadOrganisation();

    // Members and groups
    TUser FindMember(const QString &nameID, const QString &surname);
    TUser FindSupervisor(const QString &nameID);
    void ReloadMembers();
    bool IsNameIDFree(const QString &nameID);
    void SelectOtherInstitutes(const QString &excludedInstitute, const QString &sortExpression, bool ascending,
                               bool includeLeft);

    TQuery &FDQueryGroup() { return queryGroup_; }
    TQuery &FDQueryLists() { return queryLists_; }
    TQuery &FDQueryActiveMember() { return queryActiveMember_; }
    TQuery &FDQueryFormerMembers() { return queryFormerMembers_; }
    TQuery &FDQueryReport() { return queryReport_; }
    TQuery &FDQueryReportInst() { return queryReportInst_; }
    TQuery &FDQueryReportGroups() { return queryReportGroups_; }

    // The sort expression of SelectOtherInstitutes as it goes into the SQL:
    // a column of "ACTUALMEMBERS", written COLUMN, "COLUMN" or with the table
    // in front; anything else is refused with DatabaseError.
    static QString CheckedMemberSortColumn(const QString &sortExpression);

private:
    void deactivateQueries();
    void openList(const char *table, const char *sortColumn);
    QStringList &loadTexts(QStringList &list, const char *table, const char *column);
    TUser lookUp(const QString &nameID, const QString *surname);

    TDatabaseSettings settings_;
    TConnection connection_;
    TConnection controlConnection_;
    TQuery queryGroup_;
    TQuery queryLists_;
    TQuery queryActiveMember_;
    TQuery queryFormerMembers_;
    TQuery queryReport_;
    TQuery queryReportInst_;
    TQuery queryReportGroups_;

    QStringList toxicity_;
    QStringList properties_;
    QStringList propertiesCHN_;
    QStringList propertiesXPS_;
    QStringList xpsExports_;
    QStringList purification_;
    QList<TXPSAddExperiment> xpsAddExperiments_;
    QList<TMSSolvent> msSolvents_;
    QList<TMSRequest> msRequests_;
    QList<TMSMethod> msMethods_;
    QList<TMSSeparation> msSeparations_;
    QList<TParameter> organisation_;
};

} // namespace Quorvel::Db
