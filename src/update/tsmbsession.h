#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

struct _SMBCCTX;

namespace Quorvel::Update {

class TSmbClientLibrary;

// One libsmbclient context: a session to SMB servers with one set of
// credentials (or as guest when the user name is empty). Connections are
// made on first use and kept until the session ends. Every call is bounded
// by the timeout. libsmbclient's own log is swallowed, so nothing it might
// print about the logon reaches a log.
class TSmbSession
{
public:
    TSmbSession(const QString &user, const QString &password, int timeoutMs);
    ~TSmbSession();
    TSmbSession(const TSmbSession &) = delete;
    TSmbSession &operator=(const TSmbSession &) = delete;

    // The following return 0 or the errno value libsmbclient reported.
    int OpenDirectory(const QString &url);
    int StatFile(const QString &url, bool *isRegularFile);
    // Reads a whole file, refusing files larger than maxBytes (EFBIG).
    int ReadFile(const QString &url, QByteArray *data, qint64 maxBytes);
    // Streams a file to the sink; the sink returns false to stop (EIO).
    int ReadFileChunks(const QString &url, const std::function<bool(const char *, qint64)> &sink);

    // Ends the session. Without force it waits while files are still open
    // (100 ms steps, at most 99 retries) and then frees it with force.
    void Close(bool force);

private:
    static void authenticate(_SMBCCTX *context, const char *server, const char *share, char *workgroup,
                             int workgroupLength, char *user, int userLength, char *password,
                             int passwordLength);

    const TSmbClientLibrary *smb_; // null when libsmbclient cannot be opened
    _SMBCCTX *context_ = nullptr;
    QByteArray user_;
    QByteArray password_;
};

} // namespace Quorvel::Update
