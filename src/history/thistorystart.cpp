/*
 * Opens the store and then prunes it by the age limit from the settings, gathering what both steps
 * report into one message; a standard exception from either ends up in that message too.
 */
#include "thistorystart.h"

#include "thistorysettings.h"
#include "tinifile.h"

namespace Quorvel::History {

THistoryStart THistoryStart::Open(TIniFile &settings, const QString &folder, const QDateTime &now)
{
    THistoryStart start;
    try {
        start.Store = std::make_unique<THistoryStore>(folder);
        // Taken before the pruning, so that a failure there does not replace the news of a fresh
        // start.
        start.Message = start.Store->RecoveryMessage();
        const int maxAge = THistorySettings::Read(settings).MaxAgeDays;
        QStringList skipped;
        start.Removed = start.Store->RemoveIssuedBefore(now.addDays(-maxAge), &skipped);
        if (!skipped.isEmpty())
            start.Message = QStringList{start.Message, skipped.join(u'\n')}.join(u'\n').trimmed();
    } catch (const std::exception &e) {
        // A history that opened but could not be pruned still keeps forms.
        if (start.Message.isEmpty())
            start.Message = QString::fromUtf8(e.what());
    }
    return start;
}

} // namespace Quorvel::History
