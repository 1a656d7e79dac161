/*
 * Prepares a root folder for the Firebird client, made of links to the original root's entries
 * plus a configuration file written here, and then points the FIREBIRD variable at it. The
 * variable changes only after the folder is complete, so a failure leaves the environment as it
 * was. Success is remembered for the process, while a failure is not, and the next call tries
 * again.
 */
#include "tfirebirdclientsetup.h"

#include "privatefolder.h"
#include "wholefile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

namespace Quorvel::Db {

namespace {

const QString ConfigName = QStringLiteral("firebird.conf");

QString ownRoot()
{
    return PrivateFolder::UserTempFolder() + QStringLiteral("firebird-client");
}

bool linkEntry(const QString &target, const QString &link, QString *error)
{
    // A link that already leads to the right place is kept, so later runs over the same folder
    // leave it untouched.
    const QFileInfo existing(link);
    if (existing.isSymLink() && existing.symLinkTarget() == QFileInfo(target).absoluteFilePath())
        return true;
    QFile::remove(link);
    // Linking fails when the name exists, for example because another process made the link just
    // after the removal. A link with the right target then counts as success.
    if (QFile::link(target, link) || QFileInfo(link).symLinkTarget() == QFileInfo(target).absoluteFilePath())
        return true;
    *error = QStringLiteral("Cannot link %1 to %2.").arg(link, target);
    return false;
}

bool buildRoot(const QString &original, const QString &root, QString *error)
{
    if (!PrivateFolder::Ensure(root, error))
        return false;
    const QDir source(original);
    if (!source.exists()) {
        *error = QStringLiteral("The Firebird client folder %1 does not exist.").arg(original);
        return false;
    }
    for (const QString &name : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        // The configuration file is skipped because this folder gets one of its own below.
        if (name != ConfigName && !linkEntry(source.filePath(name), root + u'/' + name, error))
            return false;
    }
    const QByteArray config = "# Written by Quorvel for its own connections: the client's settings,\n"
                              "# but only the SRP exchange is offered to a server.\n"
                              "include "
        + QFile::encodeName(source.filePath(ConfigName))
        + "\n"
          "AuthClient = Srp256, Srp\n";
    return WholeFile::Write(root + u'/' + ConfigName, config, error);
}

// The root folder the client would use without us.
QString originalRoot()
{
    // Taking our own folder as the original would replace its links with links to themselves and
    // make the configuration include itself.
    const QString fromEnvironment = qEnvironmentVariable("FIREBIRD");
    // A program started by one of ours inherits our folder; its original is
    // the one we linked to.
    if (!fromEnvironment.isEmpty() && QDir(fromEnvironment) != QDir(ownRoot()))
        return fromEnvironment;
    return QStringLiteral(QUORVEL_FIREBIRD_ROOT);
}

} // namespace

bool TFirebirdClientSetup::OfferSrpOnly(QString *error)
{
    static QMutex mutex;
    static bool done = false;
    // The lock is held during the whole build, so a second thread waits and then finds the work
    // done.
    const QMutexLocker lock(&mutex);
    if (done)
        return true;
    const QString root = ownRoot();
    QString reason;
    if (!buildRoot(originalRoot(), root, &reason)) {
        *error = QStringLiteral("The settings of the database client could not be prepared: %1").arg(reason);
        return false;
    }
    // The variable holds for the whole process and is inherited by programs it starts.
    qputenv("FIREBIRD", QFile::encodeName(root));
    done = true;
    return true;
}

} // namespace Quorvel::Db
