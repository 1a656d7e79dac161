#pragma once

#include <QString>

namespace Quorvel::Admin {

// What the new-coworker window hands to the member editor once the creation
// was confirmed; the editor appends the member row from it.
struct TNewCoworker {
    QString GivenName;
    QString Surname;
    QString NameID;
    QString EMail;
    QString Phone;
    QString Group;
    // The year followed by "0000" (for example 20240000): the first
    // "AKTUAL" and "MSDATE" of a new member.
    QString StartDate;
};

} // namespace Quorvel::Admin
