/*
 * Tries to open the institute database and, only after a failure, looks up which connection keys
 * are missing to explain it on standard error.
 */
#include "institutedatabase.h"

#include "siteconfig.h"
#include "tdatabasesettings.h"
#include "tquorveldm.h"

#include <cstdio>

namespace Quorvel::Cli {

bool ConnectInstitute(Db::TQuorvelDM &database, const char *command)
{
    if (database.ConnectInstitute())
        return true;
    const SiteConfig &site = SiteConfig::Instance();
    const QStringList missing = Db::TDatabaseSettings::MissingConnectionKeys(site);
    QString text = QStringLiteral("the institute database was not opened with the settings of %1").arg(site.Description());
    // With no key missing, the message ends after naming the configuration.
    if (!missing.isEmpty())
        text += QStringLiteral("; [Database] lacks %1").arg(missing.join(QStringLiteral(", ")));
    std::fprintf(stderr, "quorvel-cli %s: %s\n", command, qUtf8Printable(text));
    return false;
}

} // namespace Quorvel::Cli
