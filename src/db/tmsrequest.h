/*
 * Pairs a request with its comment; equality compares both texts exactly.
 */
#pragma once

#include <QString>

namespace Quorvel::Db {

struct TMSRequest {
    QString Request;
    QString ReqComment;

    friend bool operator==(const TMSRequest &, const TMSRequest &) = default;
};

} // namespace Quorvel::Db
