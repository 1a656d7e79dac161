/*
 * Connects tests to an SMTP fixture that is already running, through the state file it left
 * behind. The small getters look up ports, account and paths in that file, and UseServer() turns
 * them into a site configuration inside this run's temporary folder. MakeForm() creates a uniquely
 * named attachment there, and Received() later finds its message by that name. Ready() has to be
 * true before the rest is of use.
 */
#include "mailfixture.h"

#include "siteconfig.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QTextStream>
#include <QUuid>

MailFixture::MailFixture()
    : statePath_(qEnvironmentVariable("QUORVEL_SMTP_FIXTURE"))
{
    if (statePath_.isEmpty() || !QFile::exists(statePath_)) {
        problem_ = QStringLiteral("the SMTP fixture is not running (QUORVEL_SMTP_FIXTURE=%1)").arg(statePath_);
        return;
    }
    // A missing port entry reads as an empty text, which toInt() turns into 0, so an incomplete
    // state file is caught here.
    ready_ = Folder.isValid() && Port(QStringLiteral("starttls")) > 0;
    if (!ready_)
        problem_ = QStringLiteral("the SMTP fixture state %1 is incomplete").arg(statePath_);
}

// Static because it runs in the initialiser of Folder, before the constructor's body.
// QTemporaryDir replaces the XXXXXX but does not create missing parent folders, hence the
// mkpath().
QString MailFixture::TemporaryTemplate()
{
    const QString bin = qEnvironmentVariable("QUORVEL_BIN_DIR");
    const QString base = bin.isEmpty() ? QDir::tempPath() : bin + QStringLiteral("/../tests/mail");
    QDir().mkpath(base);
    return base + QStringLiteral("/run-XXXXXX");
}

// A missing key gives an empty text rather than an error.
static QString stateValue(const QString &statePath, const QString &key)
{
    QSettings state(statePath, QSettings::IniFormat);
    return state.value(QStringLiteral("Fixture/") + key).toString();
}

int MailFixture::Port(const QString &listener) const
{
    return stateValue(statePath_, QStringLiteral("Port_") + listener).toInt();
}

QString MailFixture::CAFile() const
{
    return stateValue(statePath_, QStringLiteral("CAFile"));
}

QString MailFixture::User() const
{
    return stateValue(statePath_, QStringLiteral("User"));
}

QString MailFixture::PasswordFile() const
{
    return stateValue(statePath_, QStringLiteral("PasswordFile"));
}

// Trimmed so that a line end in the file does not become part of the password. An unreadable file
// gives an empty password.
QString MailFixture::Password() const
{
    QFile file(PasswordFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString MailFixture::AuthLog() const
{
    // "Folder" is a key of the state file here, the fixture's own folder, not this object's Folder
    // member.
    return QDir(stateValue(statePath_, QStringLiteral("Folder"))).filePath(QStringLiteral("auth.log"));
}

QString MailFixture::AuthLogText() const
{
    QFile file(AuthLog());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

QString MailFixture::RefusedAddress() const
{
    return stateValue(statePath_, QStringLiteral("RefusedPrefix")) + QStringLiteral("@institute.example");
}

QString MailFixture::SiteConfigPath() const
{
    return QDir(Folder.path()).filePath(QStringLiteral("site.ini"));
}

void MailFixture::UseServer(int port, const QStringList &extra)
{
    QStringList lines = {
        QStringLiteral("Host = localhost"),
        QStringLiteral("Port = %1").arg(port),
        QStringLiteral("SenderAddress = %1").arg(QLatin1String(SenderAddress)),
        QStringLiteral("ServiceMailbox = %1").arg(QLatin1String(ServiceMailbox)),
        QStringLiteral("Organisation = %1").arg(QString::fromUtf8(Organisation)),
        QStringLiteral("CAFile = %1").arg(CAFile()),
        QStringLiteral("TimeoutSeconds = 2"),
        QStringLiteral("CipherKey = %1").arg(QLatin1String(CipherKey)),
    };
    // Keys are compared by the trimmed text before the first "=". An extra "TimeoutSeconds = 5"
    // removes the default "TimeoutSeconds = 2" and is appended instead; of two extras with one key
    // the later wins.
    for (const QString &line : extra) {
        const QString key = line.section(u'=', 0, 0).trimmed();
        lines.erase(std::remove_if(lines.begin(), lines.end(),
                                   [&](const QString &l) { return l.section(u'=', 0, 0).trimmed() == key; }),
                    lines.end());
        lines << line;
    }
    QFile file(SiteConfigPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // The stream ends with this block, and its destructor flushes the text to the file before
        // Reload() is called.
        QTextStream out(&file);
        out << "[Mail]\n" << lines.join(u'\n') << '\n';
    }
    // Set before Reload() so that the new path is in place by then. It holds for the whole
    // process, and this class does not restore the earlier value.
    qputenv("QUORVEL_SITE_CONFIG", SiteConfigPath().toLocal8Bit());
    Quorvel::SiteConfig::Reload();
}

QString MailFixture::MakeForm(const QString &stem, int size)
{
    const QString name = (stem.isEmpty() ? QStringLiteral("ABC_0820_1AB-17") : stem) + u'_'
                         + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral(".pdf");
    // QByteArrayLiteral takes the length from the literal, so the zero byte inside does not cut
    // the content short.
    QByteArray content = QByteArrayLiteral("%PDF-1.4\r\n.\r\n..\n\x00\r\n.\r\n");
    content.append('\0');
    // `size` is a lower bound. The start is 23 bytes long and grows by 4, so 40000 is passed at
    // 40003, and the ending of 10 bytes makes 40013.
    while (content.size() < size) {
        const quint32 value = QRandomGenerator::global()->generate();
        content.append(reinterpret_cast<const char *>(&value), sizeof value);
    }
    content.append("\r\n.\r\n%%EOF");
    const QString path = QDir(Folder.path()).filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Looks once and does not wait for a message still on its way. QDir::Time sorts newest first, so
// the first match is the latest; files that cannot be opened are passed over, and broken JSON
// becomes an empty object.
QJsonObject MailFixture::Received(const QString &listener, const QString &fileName) const
{
    const QDir mailbox(stateValue(statePath_, QStringLiteral("Mailbox_") + listener));
    // The mailbox outlives a run of the fixture: the newest mail counts.
    for (const QString &entry : mailbox.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Time)) {
        QFile file(mailbox.filePath(entry));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QJsonObject message = QJsonDocument::fromJson(file.readAll()).object();
        if (message.value(QStringLiteral("subject")).toString().endsWith(fileName))
            return message;
    }
    return {};
}

// The digest is lower-case hex. An unreadable file gives an empty array, whereas an empty file
// still has a 64-digit digest.
QByteArray MailFixture::Sha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256).toHex();
}
