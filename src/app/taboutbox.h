#pragma once

#include "iversion.h"

#include <QDialog>
#include <memory>

namespace Ui {
class TAboutBox;
}

namespace Quorvel::App {

// Version, copyright and description of the program.
class TAboutBox : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutBox(QWidget *parent = nullptr);
    ~TAboutBox() override;

    Quorvel::IVersion ReadVersionInfo();
    Quorvel::IVersion ReadVersionInfo(const Quorvel::VersionResource &resource);

    // The values of the last reading.
    QString Major, Minor, Build, Release, FileVersion;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TAboutBox> ui;
};

} // namespace Quorvel::App
