#include "runtimefolder.h"

#include "privatefolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <unistd.h>

namespace Quorvel {

void EnsureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // Another user may have made this name first: it is used only when it is
    // a private folder of this user.
    const QString runtime = QDir::tempPath() + QStringLiteral("/runtime-") + QString::number(getuid());
    if (PrivateFolder::Ensure(runtime))
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
}

} // namespace Quorvel
