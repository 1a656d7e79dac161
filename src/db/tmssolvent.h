#pragma once

#include <QString>

namespace Quorvel::Db {

// Applicable below 1 marks a solvent that the MS department cannot use.
struct TMSSolvent {
    QString Solvent;
    QString Short;
    qint32 Applicable = 0;

    friend bool operator==(const TMSSolvent &, const TMSSolvent &) = default;
};

} // namespace Quorvel::Db
