#pragma once

#include "thttplocation.h"
#include "tversionhistoryentry.h"

#include <QString>

namespace Quorvel::Update {

class TQTXNetworkPath;

// Fetches the installer of a published version into the local version folder
// and checks it against the digest of the history. The file is never run and
// never made executable here: the user starts it after the program has ended.
class TInstallerDownload
{
public:
    struct Result
    {
        bool ok = false;
        QString path;          // the saved installer
        bool verified = false; // its SHA-256 matched the history
        QString error;
    };

    // `location` is the folder the history came from: an smb:// location or
    // mounted folder (read through `share`), or an https:// folder. The
    // entry's download is a file name relative to it or an https:// address.
    static Result Download(const TVersionHistoryEntry &entry, const QString &location, TQTXNetworkPath *share,
                           const THTTPLocation::Options &httpOptions, const QString &localFolder,
                           const std::function<void(qint64, qint64)> &progress = {});

    // The name the installer is saved under: the last part of the download
    // address, empty when that is no usable file name.
    static QString LocalFileName(const QString &download);
};

} // namespace Quorvel::Update
