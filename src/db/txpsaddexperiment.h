/*
 * Plain record of three texts; two are equal when all three match.
 */
#pragma once

#include <QString>

namespace Quorvel::Db {

struct TXPSAddExperiment {
    QString Method;
    QString Short;
    QString Comment;

    friend bool operator==(const TXPSAddExperiment &, const TXPSAddExperiment &) = default;
};

} // namespace Quorvel::Db
