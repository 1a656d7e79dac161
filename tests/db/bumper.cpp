// Counts forms through its own connection, as one more workstation would:
//   quorvel_db_bumper DATABASE CHN|XPS|MS COUNT [FORM_KEY]
// Each count is a new form with a fresh key, unless FORM_KEY is given: then
// every count is the same form again (as after a lost reply). Server and
// accounts come from the site configuration. Prints one line
//   counted=N longest_ms=T
// (forms the database counted, the longest single count in milliseconds);
// exits 1 at the first failed count.
#include "databaseerror.h"
#include "tdbeditdata.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QUuid>
#include <algorithm>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4 && args.size() != 5) {
        std::fprintf(stderr, "usage: quorvel_db_bumper DATABASE CHN|XPS|MS COUNT [FORM_KEY]\n");
        return 2;
    }
    Quorvel::Db::TDatabaseSettings settings = Quorvel::Db::TDatabaseSettings::FromSiteConfig();
    settings.Database = args.at(1);
    Quorvel::Db::TDBEditData editor(settings);
    const QString kind = args.at(2);
    const int count = args.at(3).toInt();
    int counted = 0;
    qint64 longestMs = 0;
    int status = 0;
    try {
        for (int i = 0; i < count; ++i) {
            const QString key = args.size() == 5 ? args.at(4) : QUuid::createUuid().toString(QUuid::WithoutBraces);
            QElapsedTimer timer;
            timer.start();
            bool done = false;
            if (kind == u"CHN")
                done = editor.BumpCHNCount(key);
            else if (kind == u"XPS")
                done = editor.BumpXPSCount(key);
            else
                done = editor.BumpMSCount(key);
            longestMs = std::max(longestMs, timer.elapsed());
            counted += done ? 1 : 0;
        }
    } catch (const Quorvel::Db::DatabaseError &error) {
        std::fprintf(stderr, "%s\n", error.what());
        status = 1;
    }
    std::printf("counted=%d longest_ms=%lld\n", counted, static_cast<long long>(longestMs));
    return status;
}
