#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class Tfrm_Settings;
}

// Database server and database name. No logic of its own: the main window
// fills "edServer" and "edDBName" and reads them after OK.
class Tfrm_Settings : public QDialog
{
    Q_OBJECT

public:
    explicit Tfrm_Settings(QWidget *parent = nullptr);
    ~Tfrm_Settings() override;

private:
    std::unique_ptr<Ui::Tfrm_Settings> ui;
};
