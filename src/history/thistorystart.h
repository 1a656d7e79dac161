#pragma once

#include "thistorystore.h"

#include <QDateTime>
#include <memory>

namespace Quorvel {
class TIniFile;
}

namespace Quorvel::History {

// The history as the program finds it at start: opened (or started afresh
// when damaged) and rid of the entries older than the age limit.
struct THistoryStart {
    std::unique_ptr<THistoryStore> Store; // none when no history can be kept at all
    QString Message;                      // for the user: a fresh start, why there is no history, files left alone
    int Removed = 0;

    static THistoryStart Open(TIniFile &settings, const QString &folder = THistoryStore::DefaultFolder(),
                              const QDateTime &now = QDateTime::currentDateTimeUtc());
};

} // namespace Quorvel::History
