#pragma once

#include <QString>
#include <atomic>
#include <functional>

class QIODevice;

namespace Quorvel::Update {

// Downloads over HTTPS with libcurl: the server certificate and host name
// are verified, TLS 1.2 or newer, redirects followed (to https only), and
// every transfer is bounded in time.
class THTTPLocation
{
public:
    struct Options
    {
        QString caFile;               // extra trusted certificates; the system's stay trusted
        int connectTimeoutSeconds = 5; // TCP and TLS handshake
        int totalTimeoutSeconds = 15;  // whole transfer; 0 for none (large installers)
        int stallSeconds = 15;         // abort when no byte arrives for this long
        qint64 maxBytes = 0;           // 0 for no limit
    };

    THTTPLocation();
    explicit THTTPLocation(Options options);

    // Called on every progress notification, so the caller can keep its
    // windows responsive during a download.
    void SetProgressHook(std::function<void(qint64 received, qint64 total)> hook) { progress_ = std::move(hook); }
    // A transfer gives up at its next progress notification once the flag
    // is set (from any thread).
    void SetCancelFlag(const std::atomic<bool> *cancelled) { cancelled_ = cancelled; }
    const Options &GetOptions() const { return options_; }

    // URL = remote path + remote file name (a "/" put between when the path
    // lacks it); the file is written to local path + "/" + local file name
    // and replaces an older file only when the download completed. Returns
    // the local file name, or empty text with LastError() set.
    QString HTTPLocationLoadFileFromRemote(const QString &aRemotePath, const QString &aRemoteFileName,
                                           const QString &aLocalPath, const QString &aLocalFileName);

    // GET url into the device; false with LastError() set on any failure.
    bool Get(const QString &url, QIODevice *target);

    QString LastError() const { return lastError_; }
    long LastHttpStatus() const { return lastStatus_; }

    static const char *UserAgent();
    static const char *AcceptHeader();

private:
    Options options_;
    std::function<void(qint64, qint64)> progress_;
    const std::atomic<bool> *cancelled_ = nullptr;
    QString lastError_;
    long lastStatus_ = 0;
};

} // namespace Quorvel::Update
