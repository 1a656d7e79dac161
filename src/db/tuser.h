#pragma once

#include <QString>

namespace Quorvel::Db {

// The logged-on user: filled from the member table at logon, from the user
// file for external users. ID is the member number, -1 after a failed lookup
// and 0 for an external user.
struct TUser {
    QString Surname;
    QString FirstName;
    QString NameID;
    QString EMail;
    QString Phone;
    QString Group;
    QString GroupLong;
    QString LastMS;
    QString NMRDate;
    QString ExitDate;
    qint32 ID = 0;

    friend bool operator==(const TUser &, const TUser &) = default;
};

} // namespace Quorvel::Db
