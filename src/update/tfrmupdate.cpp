/*
 * Presents a newer version in one of two ways: a modal window after which the program stops, or a
 * message box that lets it go on. The mandatory path fills the window from the version check,
 * waits for a button, downloads the installer on acceptance and reports the outcome. Declining, a
 * failed download and a finished one all reach the same stop request. Both ways build the download
 * page's link with one helper.
 */
#include "tfrmupdate.h"

#include "busyindicator.h"
#include "messages.h"
#include "orderlystop.h"
#include "tversioncheck.h"
#include "ui_tfrmupdate.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>

namespace Quorvel::Update {

namespace {

QString linkText(const QString &url)
{
    // The address lands both in a quoted attribute and in the visible text, so it is escaped
    // first: an ampersand stays literal and a quotation mark cannot end the attribute early.
    const QString escaped = url.toHtmlEscaped();
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

} // namespace

TfrmUpdate::TfrmUpdate(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmUpdate>())
{
    ui->setupUi(this);
    setFixedSize(406, 223);
    // A single border with only the system menu: no minimise, no maximise.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Centring needs the final size, so it follows setFixedSize. On a 1920 by 1040 available area
    // at the origin the centre is (959, 519) and the window's own is (202, 111), so the top left
    // corner goes to (757, 408).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    connect(ui->btn_OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    SetDownloadPage(TUpdateSiteConfig::FromSiteConfig().downloadPage);
}

TfrmUpdate::~TfrmUpdate() = default;

void TfrmUpdate::SetVersions(const QString &oldVersion, const QString &newVersion)
{
    ui->lbl_oldVersion->setText(oldVersion);
    ui->lbl_newVersion->setText(newVersion);
}

void TfrmUpdate::SetDownloadPage(const QString &url)
{
    ui->lblLink->setText(url.isEmpty() ? QString() : linkText(url));
    ui->lblLink->setToolTip(url);
}

void TfrmUpdate::RunMandatoryUpdate(TVersionCheck &check, QWidget *parent)
{
    TfrmUpdate window(parent);
    window.ShowMandatoryUpdate(check);
}

void TfrmUpdate::ShowMandatoryUpdate(TVersionCheck &check)
{
    const TVersionCheckResult &result = check.LastResult();
    SetDownloadPage(check.Site().downloadPage);
    SetVersions(result.oldVersionText, result.newVersionText);
    const bool install = exec() == QDialog::Accepted;
    hide();
    if (install) {
        TInstallerDownload::Result download;
        {
            // The inner block ends the busy indication before a message box appears; the result is
            // declared outside it so that it outlives the scope.
            BusyIndicator::Scope busy;
            download = check.DownloadInstaller();
        }
        if (download.ok) {
            const QString checked = download.verified
                                        ? QStringLiteral("Its checksum matches the published one.")
                                        : QStringLiteral("The version history gives no checksum for it, so it "
                                                         "could not be checked.");
            // The three-argument arg() fills all places in one pass, so a percent sign in the path
            // is not taken for a placeholder.
            Messages::Show(QStringLiteral("Update"),
                           QStringLiteral("The installer of version %1 was saved as\n%2\n\n%3\nQuorvel now ends; "
                                          "run the installer, then start Quorvel again.")
                               .arg(result.newVersionText, download.path, checked),
                           MessageKind::Information);
        } else {
            QString text = download.error;
            if (!check.Site().downloadPage.isEmpty())
                text += QStringLiteral("\n\nPlease download the new version from %1").arg(check.Site().downloadPage);
            Messages::Show(QStringLiteral("Update"), text, MessageKind::Error);
        }
    }
    // Outside both conditions on purpose: closing the window or a failed download must stop the
    // program too, and this function is declared never to return.
    OrderlyStop::Request(QString(), QString());
}

QMessageBox *TfrmUpdate::OfferOptionalUpdate(const QString &newVersion, const QString &runningVersion,
                                             const QString &downloadPage, QWidget *parent)
{
    auto *box = new QMessageBox(QMessageBox::Information, QStringLiteral("New Software Version Available"),
                                QString(), QMessageBox::Ok, parent);
    box->setObjectName(QStringLiteral("msgNewerVersion"));
    // Closing destroys the box, so a caller must not keep the returned pointer beyond that, unless
    // it tracks it with something like QPointer.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setModal(false);
    box->setWindowModality(Qt::NonModal);
    // Rich text is needed for the line breaks and the link, which is why both version texts are
    // escaped before they are inserted.
    box->setTextFormat(Qt::RichText);
    QString text = QStringLiteral("Version %1 is available; you are running %2.")
                       .arg(newVersion.toHtmlEscaped(), runningVersion.toHtmlEscaped());
    if (!downloadPage.isEmpty())
        text += QStringLiteral("<br>Download and further information:<br>") + linkText(downloadPage);
    box->setText(text);
    box->setTextInteractionFlags(Qt::TextBrowserInteraction);
    box->show();
    return box;
}

} // namespace Quorvel::Update
