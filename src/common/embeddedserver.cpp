/*
 * Trims and ignores case, so " EMBEDDED " gives an empty host while "embedded/3050" passes
 * unchanged.
 */
#include "embeddedserver.h"

namespace Quorvel {

bool EmbeddedServer::Is(const QString &server)
{
    return server.trimmed().compare(Entry, Qt::CaseInsensitive) == 0;
}

QString EmbeddedServer::ClientHost(const QString &server)
{
    return Is(server) ? QString() : server;
}

} // namespace Quorvel
