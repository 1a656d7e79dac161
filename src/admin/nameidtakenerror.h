#pragma once

#include "databaseerror.h"

namespace Quorvel::Admin {

// A new member's NameID was given to someone else after it had been checked.
class NameIDTakenError : public Db::DatabaseError
{
public:
    static constexpr const char *Message = "Name ID is not available!";
    NameIDTakenError() : Db::DatabaseError(QString::fromLatin1(Message)) {}
};

} // namespace Quorvel::Admin
