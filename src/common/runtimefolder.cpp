#include "runtimefolder.h"

#include <QByteArray>
#include <QDir>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace Quorvel {

void EnsureRuntimeFolder()
{
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    const QByteArray runtime = QDir::tempPath().toLocal8Bit() + "/runtime-" + QByteArray::number(getuid());
    if (::mkdir(runtime.constData(), 0700) == 0 || errno == EEXIST)
        qputenv("XDG_RUNTIME_DIR", runtime);
}

} // namespace Quorvel
