/*
 * Scans a folder on change events and on a timer, and emits FileArrived for form files that are
 * neither read before nor known to have failed unchanged. It does not remember what it emitted: a
 * file is announced at each scan until readBefore_ returns true for it or the receiver calls
 * Failed.
 */
#include "tintakefolderwatch.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace Quorvel::Intake {

namespace {

constexpr int SettleMs = 500;  // a burst of changes is looked at once
constexpr int PollMs = 5000;   // files changed in place give no folder event

// A file still being written changes its size or time, and so its stamp.
QString stampOf(const QFileInfo &info)
{
    return QString::number(info.size()) + u'@' + info.lastModified().toUTC().toString(Qt::ISODateWithMs);
}

} // namespace

TIntakeFolderWatch::TIntakeFolderWatch(ReadBefore readBefore, QObject *parent)
    : QObject(parent), readBefore_(std::move(readBefore))
{
    settle_.setSingleShot(true);
    settle_.setInterval(SettleMs);
    poll_.setInterval(PollMs);
    // Each event restarts the single-shot timer, so the scan comes 500 ms after the last event of
    // a burst.
    connect(&watcher_, &QFileSystemWatcher::directoryChanged, &settle_, qOverload<>(&QTimer::start));
    connect(&settle_, &QTimer::timeout, this, &TIntakeFolderWatch::Scan);
    connect(&poll_, &QTimer::timeout, this, &TIntakeFolderWatch::Scan);
}

void TIntakeFolderWatch::Watch(const QString &folder)
{
    if (!watcher_.directories().isEmpty())
        watcher_.removePaths(watcher_.directories());
    folder_ = folder;
    // Watching the same folder again therefore gives failed files another try.
    failed_.clear();
    if (folder_.isEmpty()) {
        poll_.stop();
        return;
    }
    watcher_.addPath(folder_);
    poll_.start();
    // FileArrived can be emitted before Watch returns, so connect to it first.
    Scan();
}

void TIntakeFolderWatch::Scan()
{
    if (folder_.isEmpty())
        return;
    const QFileInfoList files = QDir(folder_).entryInfoList(QDir::Files | QDir::Readable, QDir::Name);
    for (const QFileInfo &info : files) {
        const QString path = info.absoluteFilePath();
        if (!IsFormFile(path) || info.isSymLink())
            continue;
        const auto failed = failed_.constFind(path);
        if (failed != failed_.constEnd() && *failed == stampOf(info))
            continue;
        if (!readBefore_(path))
            emit FileArrived(path);
    }
}

void TIntakeFolderWatch::Failed(const QString &path)
{
    // The key has to be the absolute path, as Scan looks it up that way.
    failed_.insert(QFileInfo(path).absoluteFilePath(), stampOf(QFileInfo(path)));
}

bool TIntakeFolderWatch::IsFormFile(const QString &path)
{
    static const QStringList suffixes{QStringLiteral("pdf"), QStringLiteral("png"), QStringLiteral("jpg"),
                                      QStringLiteral("jpeg"), QStringLiteral("tif"), QStringLiteral("tiff")};
    return suffixes.contains(QFileInfo(path).suffix().toLower());
}

} // namespace Quorvel::Intake
