#pragma once

#include <QDialog>
#include <memory>

class QMessageBox;

namespace Ui {
class TfrmUpdate;
}

namespace Quorvel::Update {

class TVersionCheck;

// The update window: a newer major version is published and must be
// installed before the program can be used again.
class TfrmUpdate : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmUpdate(QWidget *parent = nullptr);
    ~TfrmUpdate() override;

    void SetVersions(const QString &oldVersion, const QString &newVersion);
    // The download page's address, shown as caption and link; by default the
    // site configuration's [Web] DownloadPage.
    void SetDownloadPage(const QString &url);

    // The mandatory update of the last check: shows this window modally;
    // after "OK & Install" the installer is fetched into the local version
    // folder and checked, and the user is told where it is. Then, whatever
    // the button, the program stops through OrderlyStop (exit code 0).
    [[noreturn]] static void RunMandatoryUpdate(TVersionCheck &check, QWidget *parent = nullptr);
    // The same on this (for example the program's single) update window.
    [[noreturn]] void ShowMandatoryUpdate(TVersionCheck &check);

    // A newer version that does not force the update: a non-modal notice,
    // deleted when closed; the program goes on.
    static QMessageBox *OfferOptionalUpdate(const QString &newVersion, const QString &runningVersion,
                                            const QString &downloadPage, QWidget *parent = nullptr);

private:
    std::unique_ptr<Ui::TfrmUpdate> ui;
};

} // namespace Quorvel::Update
