#pragma once

#include "thistoryentry.h"
#include "thistorylisting.h"
#include "thistoryresend.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>


namespace Ui {
class THistoryWindow;
}

namespace Quorvel {
class TIniFile;
}

namespace Quorvel::History {

class THistoryListModel;
class THistoryStore;

// The list of kept forms: find, open in the preview, print, export, and mail
// an MS or CHN form again through the mail window. The keeping setting and
// the age limit are edited here too.
class THistoryWindow : public QDialog
{
    Q_OBJECT
public:
    // Mails a kept PDF to the department of the kind. It must not count the form.
    using Resender = THistoryResend::Mailer;

    THistoryWindow(THistoryStore &store, TIniFile &settings, QWidget *parent = nullptr);
    ~THistoryWindow() override;

    // `unavailable`: why no form can be mailed now; "Mail again" then stays
    // disabled and says so.
    void SetResender(Resender resender, const QString &unavailable = QString());
    void Reload();
    std::optional<THistoryEntry> Selected() const;

    void OpenSelected();
    void PrintSelected();
    void ExportSelected();
    void ResendSelected();

private:
    void changeListing(const std::function<void(THistoryListing &)> &change);
    void selectAgain();
    void updateButtons();
    void saveSettings();
    void fitToScreen();

    std::unique_ptr<Ui::THistoryWindow> ui_;
    THistoryStore &store_;
    TIniFile &settings_;
    Resender resender_;
    QString mailUnavailable_;
    THistoryListModel *model_;
    std::optional<THistoryEntry> keptSelection_; // while the list is read anew
};

} // namespace Quorvel::History
