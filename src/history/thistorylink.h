#pragma once

#include "tdepartmentmail.h"

#include <QObject>
#include <functional>
#include <memory>

class QMenuBar;
class QWidget;

namespace Quorvel {
class TIniFile;
}
namespace Quorvel::History {
class THistoryKeeper;
class THistoryStore;
}

// Joins the submission history to a main window: opens it at start (age
// limit applied, a damaged file reported and replaced), offers the keeper
// that keeps the issued forms, and adds the menu item that opens the history
// window, whose resends go through the resender handed in.
class THistoryLink : public QObject
{
    Q_OBJECT
public:
    // Mails a kept form again.
    using Resender = std::function<Quorvel::Issuing::TMailAttempt(Quorvel::Issuing::TFormKind kind, const QString &pdfPath)>;
    // Why no form can be mailed now; empty when one can.
    using MailCheck = std::function<QString()>;

    THistoryLink(QWidget *window, Quorvel::TIniFile &settings, QMenuBar *menuBar);
    ~THistoryLink() override;

    Quorvel::History::THistoryStore *Store() const { return store_.get(); }
    // None when the history could not be opened: forms are then not kept.
    Quorvel::History::THistoryKeeper *Keeper() const { return keeper_.get(); }
    void SetResender(Resender resender, MailCheck check)
    {
        resender_ = std::move(resender);
        mailCheck_ = std::move(check);
    }
    void ShowHistory();

private:
    QWidget *window_;
    Quorvel::TIniFile &settings_;
    Resender resender_;
    MailCheck mailCheck_;
    std::unique_ptr<Quorvel::History::THistoryStore> store_;
    std::unique_ptr<Quorvel::History::THistoryKeeper> keeper_;
};
