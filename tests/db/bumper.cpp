// Bumps a usage counter COUNT times through its own connection, as one more
// workstation would:  quorvel_db_bumper DATABASE CHN|XPS|MS COUNT
// Server and accounts come from the site configuration.
#include "databaseerror.h"
#include "tdbeditdata.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: quorvel_db_bumper DATABASE CHN|XPS|MS COUNT\n");
        return 2;
    }
    Quorvel::TDatabaseSettings settings = Quorvel::TDatabaseSettings::FromSiteConfig();
    settings.Database = args.at(1);
    Quorvel::TDBEditData editor(settings);
    const int count = args.at(3).toInt();
    try {
        for (int i = 0; i < count; ++i) {
            if (args.at(2) == u"CHN")
                editor.BumpCHNCount();
            else if (args.at(2) == u"XPS")
                editor.BumpXPSCount();
            else
                editor.BumpMSCount();
        }
    } catch (const Quorvel::DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
