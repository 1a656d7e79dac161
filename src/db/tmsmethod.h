/*
 * Holds three texts for one method; records are equal when all match.
 */
#pragma once

#include <QString>

namespace Quorvel::Db {

struct TMSMethod {
    QString Method;
    QString Short;
    QString Comment;

    friend bool operator==(const TMSMethod &, const TMSMethod &) = default;
};

} // namespace Quorvel::Db
