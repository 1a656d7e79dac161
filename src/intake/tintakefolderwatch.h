#pragma once

#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QTimer>
#include <functional>

namespace Quorvel::Intake {

// Watches the folder a scanner or a mail client saves into and hands every
// form file in it (PDF, PNG, JPEG, TIFF) to the intake once. A file that
// cannot be read yet (still being written) is tried again when it changes.
class TIntakeFolderWatch : public QObject
{
    Q_OBJECT
public:
    // True when the file has been read before, as it is now.
    using ReadBefore = std::function<bool(const QString &path)>;

    explicit TIntakeFolderWatch(ReadBefore readBefore, QObject *parent = nullptr);

    // Starts watching `folder` (empty: stops) and looks at it at once.
    void Watch(const QString &folder);
    QString Folder() const { return folder_; }
    // Looks at the folder now; called on every change and every few seconds.
    void Scan();
    // The intake could not read the file: it is tried again once it changes.
    void Failed(const QString &path);

    static bool IsFormFile(const QString &path);

signals:
    void FileArrived(const QString &path);

private:
    ReadBefore readBefore_;
    QString folder_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    QTimer poll_;
    QHash<QString, QString> failed_; // path -> its stamp when it failed
};

} // namespace Quorvel::Intake
