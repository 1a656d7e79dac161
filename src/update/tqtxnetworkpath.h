#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace Quorvel::Update {

class TSmbSession;

// A temporary connection to the update share with explicit credentials.
// The network path is an smb:// location (smb://host[:port]/share[/folder]),
// reached through libsmbclient, or the folder of a share the system has
// mounted. The connection goes to the share on the given host; it stays open
// until Disconnect or destruction.
class TQTXNetworkPath
{
public:
    explicit TQTXNetworkPath(int timeoutMs = 2000);
    ~TQTXNetworkPath();
    TQTXNetworkPath(const TQTXNetworkPath &) = delete;
    TQTXNetworkPath &operator=(const TQTXNetworkPath &) = delete;

    bool Connect(const QString &aHostName, const QString &aNetworkPath, const QString &aUsername,
                 const QString &aPassword);
    void Disconnect(bool aForce);
    QString getRelativePath(const QString &aFilename) const;
    void ClearLastError();

    QString LastError() const { return FLastError; }
    bool Failed() const { return FFailed; }
    bool Connected() const { return FConnected; }
    bool Owned() const { return FOwned; }
    QString HostName() const { return FHostName; }
    QString RemotePath() const { return FRemotePath; }
    QString User() const { return FUser; }
    QString URI() const { return FURI; }

    // The file test and reads on a location: through the open connection
    // when there is one, else with the desktop user's own access (guest or
    // anonymous for smb://, the file system for a folder). A location that
    // is neither smb:// nor an absolute folder has no files.
    bool FileExists(const QString &aLocation, const QString &aFilename);
    // Returns 0 or an errno value; *error gets a readable reason.
    int ReadFile(const QString &aLocation, const QString &aFilename, QByteArray *aData, qint64 aMaxBytes,
                 QString *aError = nullptr);
    int CopyFile(const QString &aLocation, const QString &aFilename,
                 const std::function<bool(const char *, qint64)> &aSink, QString *aError = nullptr);

    static bool IsSmbLocation(const QString &aLocation);
    // The folder path of a location that is not smb:// ("file:" URLs become
    // paths); empty when it is not an absolute folder path.
    static QString FolderOf(const QString &aLocation);
    // "smb://host:port/share/dir" + "/" + file, or the folder path + file.
    static QString JoinLocation(const QString &aLocation, const QString &aFilename);

    // The reason labels of a failed connection.
    static QString ReasonLabel(int errorCode, bool logonRefused);

private:
    TSmbSession *sessionFor(const QString &aLocation);
    void setError(const QString &text);

    QString FHostName;
    QString FRemotePath;
    QString FUser;
    QString FPassword;
    bool FConnected = false;
    bool FOwned = false;
    QString FLastError;
    bool FFailed = false;
    QByteArray FUNCData; // the remote name as handed to libsmbclient
    QString FURI;

    int timeoutMs_;
    // Servers a connection attempt could not reach in this run; the file
    // test does not wait for them a second time.
    QStringList unreachable_;
    std::unique_ptr<TSmbSession> session_;      // the connection, while connected over smb
    std::unique_ptr<TSmbSession> guestSession_; // the desktop user's own access
};

} // namespace Quorvel::Update
