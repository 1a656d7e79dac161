/*
 * Holds four texts about a separation; two records are equal when all match.
 */
#pragma once

#include <QString>

namespace Quorvel::Db {

struct TMSSeparation {
    QString Separation;
    QString Comment;
    QString Hint;
    QString Label;

    friend bool operator==(const TMSSeparation &, const TMSSeparation &) = default;
};

} // namespace Quorvel::Db
