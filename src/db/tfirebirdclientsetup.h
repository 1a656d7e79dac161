#pragma once

#include <QString>

namespace Quorvel::Db {

// What the Firebird client offers a server when it attaches. Debian's client
// offers the legacy password exchange besides SRP, and a server that only
// pretends to be the institute's may ask for it and get a hash of the
// password that is easy to break. The client takes its settings from
// firebird.conf in its root folder, which the FIREBIRD variable can move, so
// before the first attach to a server the process gets a root folder of its
// own: links to everything of the client's root folder but firebird.conf, and
// a firebird.conf that includes the original and lets the client offer SRP
// alone.
//
// The client reads its settings once, at the first attach of the process, so
// this has to come before it. The embedded engine does not authenticate and
// is left on the original root: its character sets outside UTF8 are not found
// from a moved one.
class TFirebirdClientSetup
{
public:
    // Once per process; false, with the reason, when the folder could not be
    // made, in which case nothing must be attached.
    static bool OfferSrpOnly(QString *error);
};

} // namespace Quorvel::Db
