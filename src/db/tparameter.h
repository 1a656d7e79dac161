/*
 * Pairs a name with a value; equality compares both exactly.
 */
#pragma once

#include <QString>

namespace Quorvel::Db {

struct TParameter {
    QString Name;
    QString Value;

    friend bool operator==(const TParameter &, const TParameter &) = default;
};

} // namespace Quorvel::Db
