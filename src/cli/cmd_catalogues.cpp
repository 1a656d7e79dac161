// quorvel-cli catalogues: the choice lists and organisation parameters as the
// program would load them, from the institute database of the site
// configuration or from an external users' local database file. Lets the
// institute check a database (and its accounts) without starting the program.
#include "clicommand.h"
#include "databaseerror.h"
#include "institutedatabase.h"
#include "messages.h"
#include "tquorveldm.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextStream>
#include <cstdio>

namespace {

using namespace Quorvel;

QJsonArray texts(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Keeps the order of the list and leaves the shape of each entry to toJson. An empty list gives an
// empty array, so its key still shows up in the output.
template <typename Record, typename ToJson>
QJsonArray records(const QList<Record> &list, ToJson toJson)
{
    QJsonArray array;
    for (const Record &r : list)
        array.append(toJson(r));
    return array;
}

// Needs dm to be connected already. The loads run one after another, and a DatabaseError from one
// of them leaves the function without a result, so the caller has either the whole set or nothing.
QJsonObject loadAll(Db::TQuorvelDM &dm)
{
    QJsonObject all;
    all.insert(QStringLiteral("PURIFICATION"), texts(dm.LoadPurification()));
    all.insert(QStringLiteral("TOXICITY"), texts(dm.LoadToxicity()));
    all.insert(QStringLiteral("PROPERTIES"), texts(dm.LoadProperties()));
    all.insert(QStringLiteral("PROPERTIES_XPS"), texts(dm.LoadPropertiesXPS()));
    all.insert(QStringLiteral("XPS_EXPORTS"), texts(dm.LoadXPSExports()));
    all.insert(QStringLiteral("PROPERTIES_CHN"), texts(dm.LoadPropertiesCHN()));
    // The keys of a record are written by hand here, and QJsonObject keeps them sorted. The order
    // in the braces therefore has no effect: METHOD, SHORT, COMMENT comes out as COMMENT, METHOD,
    // SHORT in both output forms.
    all.insert(QStringLiteral("MS_METHOD"), records(dm.LoadMSMethods(), [](const Db::TMSMethod &r) {
                   return QJsonObject{{"METHOD", r.Method}, {"SHORT", r.Short}, {"COMMENT", r.Comment}};
               }));
    all.insert(QStringLiteral("MS_REQUEST2"), records(dm.LoadMSRequests(), [](const Db::TMSRequest &r) {
                   return QJsonObject{{"REQUEST", r.Request}, {"REQCOMMENT", r.ReqComment}};
               }));
    all.insert(QStringLiteral("MS_SEPARATION"), records(dm.LoadMSSeparations(), [](const Db::TMSSeparation &r) {
                   return QJsonObject{
                       {"SEPARATION", r.Separation}, {"COMMENT", r.Comment}, {"HINT", r.Hint}, {"LABEL", r.Label}};
               }));
    all.insert(QStringLiteral("MS_SOLVENTS"), records(dm.LoadMSSolvents(), [](const Db::TMSSolvent &r) {
                   return QJsonObject{{"SOLVENT", r.Solvent}, {"SHORT", r.Short}, {"APPLICABLE", r.Applicable}};
               }));
    all.insert(QStringLiteral("XPS_ADDEXPERIMENTS"), records(dm.LoadXPSAddExperiments(), [](const Db::TXPSAddExperiment &r) {
                   return QJsonObject{{"METHOD", r.Method}, {"SHORT", r.Short}, {"COMMENT", r.Comment}};
               }));
    // Parameter values may be secrets (the mail account); only their names are listed.
    QJsonArray names;
    for (const Db::TParameter &p : dm.LoadOrganisation())
        names.append(p.Name);
    all.insert(QStringLiteral("ORGANISATION"), names);
    return all;
}

// Relies on the shape loadAll builds: each value is an array holding either plain strings or flat
// objects. A string becomes one indented line, an object one line of KEY=value fields joined by ";
// ". A nested value inside a record would come out empty.
void printText(const QJsonObject &all)
{
    QTextStream out(stdout);
    for (auto it = all.begin(); it != all.end(); ++it) {
        out << it.key() << '\n';
        for (const QJsonValue &item : it.value().toArray()) {
            if (item.isString()) {
                out << "  " << item.toString() << '\n';
                continue;
            }
            QStringList fields;
            // QJsonValue::toString gives an empty text for a number, so the loop below formats
            // numbers by themselves. They go through toInt, which suits whole numbers only: a
            // value of 1 prints as 1, while a fraction such as 1.5 would print as 0.
            const QJsonObject record = item.toObject();
            for (auto f = record.begin(); f != record.end(); ++f)
                fields << f.key() + u'=' + (f.value().isDouble() ? QString::number(f.value().toInt()) : f.value().toString());
            out << "  " << fields.join(QStringLiteral("; ")) << '\n';
        }
    }
}

// Exit code 2 means a wrong argument, 1 a database that could not be opened or stopped answering,
// and 0 that the lists were printed.
int runCatalogues(const QStringList &arguments)
{
    bool json = false;
    QString local;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments.at(i) == u"--json") {
            json = true;
        } else if (arguments.at(i) == u"--local" && i + 1 < arguments.size()) {
            // Stepping i here consumes the file name, so it is not looked at as an option in the
            // next round. A --local at the very end has no value to take and falls into the branch
            // for unknown arguments.
            local = arguments.at(++i);
        } else {
            std::fprintf(stderr, "quorvel-cli catalogues: unknown argument '%s'\n", qUtf8Printable(arguments.at(i)));
            return 2;
        }
    }
    // Set before the database is touched, so that messages shown from here on, the one in the
    // catch block below included, go to stderr as text. Standard output stays free for the lists,
    // which matters when JSON is piped on.
    Messages::SetHandler([](const MessageRequest &request) {
        std::fprintf(stderr, "%s: %s\n", qUtf8Printable(request.caption), qUtf8Printable(request.text));
        return MessageAnswer::Ok;
    });
    Db::TQuorvelDM dm;
    // Both halves are negated, so the branch is entered on failure. An empty local chooses the
    // institute database, which means that --local with an empty text acts as if it had not been
    // given.
    if (local.isEmpty() ? !Cli::ConnectInstitute(dm, "catalogues") : !dm.OpenLocalDatabaseFile(local)) {
        if (!local.isEmpty())
            std::fprintf(stderr, "quorvel-cli catalogues: cannot open %s\n", qUtf8Printable(local));
        return 1;
    }
    // Filled completely before the first byte is printed, so a failure during loading never leaves
    // half a list on standard output.
    QJsonObject all;
    try {
        all = loadAll(dm);
    } catch (const Db::DatabaseError &e) {
        // A server that falls silent while the lists load: the connection failed.
        if (!e.IsServerSilent())
            throw;
        // Only a silent server gets this far and ends with exit code 1. Other database errors have
        // been thrown on and leave the function.
        Messages::Show(QString::fromLatin1(Db::TQuorvelDM::ConnectionErrorCaption), e.Text(), MessageKind::Error);
        return 1;
    }
    if (json)
        std::fputs(QJsonDocument(all).toJson(QJsonDocument::Indented).constData(), stdout);
    else
        printText(all);
    return 0;
}

const Quorvel::Cli::CliCommand command(
    "catalogues",
    "catalogues [--local FILE.s3db] [--json]   the choice lists from the institute database (site configuration) or a local file",
    runCatalogues);

} // namespace
