#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>

namespace Quorvel::History {

// The folder of kept PDFs, as the history's records name them: "DIR/NAME"
// relative to it. A name read from the database is outside input; these
// checks make sure that nothing but a regular file inside the folder is read
// or removed, and that no symbolic link (the folder itself included) is ever
// followed. Each returns an empty text when all is well, else why not.
class TFormsFolder
{
public:
    // The folder opened once (without following a link), for checking many
    // names in a row; each check then looks only inside it.
    class TOpened
    {
    public:
        // `listFolders`: the folder's own folders are listed at once, so that
        // each check then needs one look-up instead of three.
        explicit TOpened(const QString &path, bool listFolders = false);
        ~TOpened();
        TOpened(TOpened &&other) noexcept;
        TOpened(const TOpened &) = delete;
        TOpened &operator=(const TOpened &) = delete;
        TOpened &operator=(TOpened &&) = delete;
        // As TFormsFolder::CheckFile.
        QString CheckFile(const QString &pdfFile) const;

    private:
        QString checkInFolder(const QString &folderName, const QString &fileName) const;
        QString checkInListedFolder(const QString &folderName, const QString &fileName) const;

        int fd_ = -1;
        int error_ = 0; // why the folder could not be opened
        bool listed_ = false;
        QSet<QByteArray> folders_; // the names of its folders (no links), when listed
    };

    explicit TFormsFolder(const QString &path) : path_(path) {}

    const QString &Path() const { return path_; }
    // The unchecked place of a name this program made (for writing).
    QString FilePath(const QString &pdfFile) const;

    // The folder is a real folder, not a link to one.
    QString CheckFolder() const;
    // `pdfFile` is a regular file inside the folder with no other name, or
    // nothing at all in a folder of the forms folder.
    QString CheckFile(const QString &pdfFile) const;
    TOpened Open(bool listFolders = false) const { return TOpened(path_, listFolders); }
    // Removes the PDF and its own folder when that is left empty. Nothing
    // there is fine; anything that is not a regular file is left alone.
    QString Remove(const QString &pdfFile) const;

private:
    QString path_;
};

} // namespace Quorvel::History
