#pragma once

#include <QDialog>
#include <functional>
#include <memory>

class QPrinter;

namespace Ui {
class TReportPreview;
}

namespace Quorvel::Report {

class TFormReport;
class TReportPageView;

// The modal preview of a prepared form: whole-page zoom, zoom in and out,
// page setup, printing and export to PDF. Printing sets the report's
// printed-or-exported flag after the pages went out; an export sets it when
// it begins.
class TReportPreview : public QDialog
{
    Q_OBJECT
public:
    explicit TReportPreview(TFormReport &report, QWidget *parent = nullptr);
    ~TReportPreview() override;

    // Asks for the export file; tests replace the file dialog.
    using SaveFileNameProvider = std::function<QString(QWidget *parent, const QString &proposed)>;
    static SaveFileNameProvider SetSaveFileNameProvider(SaveFileNameProvider provider);

    void ZoomWholePage();
    void ZoomIn();
    void ZoomOut();
    double Zoom() const;
    bool PrintTo(QPrinter &printer);
    bool ExportToPdf();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void print();
    void pageSetup();
    void showPage(int number);
    void updateZoomLabel();

    std::unique_ptr<Ui::TReportPreview> ui_;
    TFormReport &report_;
    TReportPageView *view_ = nullptr;
    std::unique_ptr<QPrinter> printer_;
    bool paperChosen_ = false;
    // The page is fitted again whenever the window changes its size, until
    // the user zooms.
    bool wholePage_ = true;
    bool fitted_ = false;
};

} // namespace Quorvel::Report
