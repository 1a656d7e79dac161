#pragma once

#include <QString>
#include <cstdint>

// The logged-on user: the member's record, the supervisor's for a practical
// course, or the external user file's values.
struct TUser
{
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
    std::int32_t ID = -1;
};
