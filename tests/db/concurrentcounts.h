#pragma once

#include <QString>
#include <QStringList>

// Many workstations counting at once: one quorvel_db_bumper process per
// client, all started together, each counting its forms on its own
// connections. Used by the counter test and the counting load benchmark.
class ConcurrentCounts
{
public:
    struct Round {
        int counted = 0;         // forms the clients report as counted
        qint64 longestMs = 0;    // the longest single count of any client
        qint64 elapsedMs = 0;    // from the first start to the last exit
        QStringList failures;    // one line per client that did not end cleanly
    };

    // `bumper` is the program's path; `database` the database on the site
    // configuration's server. With `formKey` every count of every client is
    // that one form.
    static Round Run(const QString &bumper, const QString &database, const QString &kind, int clients,
                     int countsEach, const QString &formKey = QString());
};
