#pragma once

// Where the fixtures of this folder run: the private smbd (scripts/samba-start.sh)
// and the HTTPS servers (scripts/https-fixture.py), both on 127.0.0.1.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTcpServer>
#include <QTest>

namespace UpdateTest {

inline QString sambaDir()
{
    return qEnvironmentVariable("QUORVEL_UPDATE_SAMBA_DIR");
}

inline QString httpsDir()
{
    return qEnvironmentVariable("QUORVEL_UPDATE_HTTPS_DIR");
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const bool ok = file.write(data) == data.size();
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    return ok;
}

inline int sambaPort()
{
    return readAll(sambaDir() + QStringLiteral("/port")).trimmed().toInt();
}

inline QString sambaPassword()
{
    return QString::fromUtf8(readAll(sambaDir() + QStringLiteral("/password")));
}

// smb://127.0.0.1:port/<share>
inline QString shareLocation(const QString &share = QStringLiteral("QuorvelMS"))
{
    return QStringLiteral("smb://127.0.0.1:%1/%2").arg(sambaPort()).arg(share);
}

// The folder smbd serves as QuorvelMS; it lies outside the build folder, where
// the accounts smbd serves it as can reach it.
inline QString shareFolder()
{
    const QString root = QString::fromUtf8(readAll(sambaDir() + QStringLiteral("/share-root")).trimmed());
    return root.isEmpty() ? QString() : root + QStringLiteral("/share");
}

inline bool sambaRunning()
{
    return sambaPort() > 0 && QFileInfo(shareFolder()).isDir();
}

inline int httpsPort(const char *server)
{
    const QJsonObject ports = QJsonDocument::fromJson(readAll(httpsDir() + QStringLiteral("/ports.json"))).object();
    return ports.value(QLatin1String(server)).toInt();
}

inline QString httpsUrl(const char *server, const QString &path = QStringLiteral("/"))
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(httpsPort(server)).arg(path);
}

inline QString webFolder()
{
    return httpsDir() + QStringLiteral("/www");
}

inline QString testCaFile()
{
    return httpsDir() + QStringLiteral("/certs/ca.pem");
}

inline QList<QJsonObject> httpsRequests()
{
    QList<QJsonObject> requests;
    const QList<QByteArray> lines = readAll(httpsDir() + QStringLiteral("/requests.log")).split('\n');
    for (const QByteArray &line : lines)
        if (!line.trimmed().isEmpty())
            requests << QJsonDocument::fromJson(line).object();
    return requests;
}

// A port that takes connections and never answers: the kernel completes the
// handshake from the listen backlog while the test thread is busy.
class SilentServer
{
public:
    SilentServer() { server_.listen(QHostAddress::LocalHost, 0); }
    quint16 Port() const { return server_.serverPort(); }

private:
    QTcpServer server_;
};

// A loopback port where nothing listens.
inline quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace UpdateTest
