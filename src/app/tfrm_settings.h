#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrm_Settings;
}

namespace Quorvel::App {

// Database server and database name. No logic of its own: the start-up
// fills "edServer" and "edDBName" and reads them after OK.
class Tfrm_Settings : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Settings(QWidget *parent = nullptr);
    ~Tfrm_Settings() override;

    void SetServer(const QString &server, const QString &database);
    // As typed: no trimming, empty values allowed.
    QString Server() const;
    QString DatabaseName() const;

private:
    std::unique_ptr<Ui::Tfrm_Settings> ui;
};

} // namespace Quorvel::App
