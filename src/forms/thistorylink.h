#pragma once

#include <QObject>
#include <memory>

class QMenuBar;
class QWidget;
class TFormIssuingService;

namespace Quorvel {
class TIniFile;
}
namespace Quorvel::History {
class THistoryKeeper;
class THistoryStore;
}

// Joins the submission history to the main window: opens it at start (age
// limit applied, a damaged file reported and replaced), lets the issuing
// service keep the issued forms, and adds the menu item that opens the
// history window, whose resends go through the service's mail window.
class THistoryLink : public QObject
{
    Q_OBJECT
public:
    THistoryLink(QWidget *window, TFormIssuingService &service, Quorvel::TIniFile &settings, QMenuBar *menuBar);
    ~THistoryLink() override;

    Quorvel::History::THistoryStore *Store() const { return store_.get(); }
    void ShowHistory();

private:
    QWidget *window_;
    TFormIssuingService &service_;
    Quorvel::TIniFile &settings_;
    std::unique_ptr<Quorvel::History::THistoryStore> store_;
    std::unique_ptr<Quorvel::History::THistoryKeeper> keeper_;
};
