#pragma once

#include "treporttemplate.h"

#include <QImage>
#include <QWidget>

namespace Quorvel::Report {

// One page of the preview, drawn by the report renderer at the zoom factor
// (1.0: paper size at the screen's resolution).
class TReportPageView : public QWidget
{
    Q_OBJECT
public:
    explicit TReportPageView(QWidget *parent = nullptr);

    void SetPage(const TReportPage *page);
    void SetZoom(double zoom);
    double Zoom() const { return zoom_; }
    QSize PagePixels(double zoom) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const TReportPage *page_ = nullptr;
    double zoom_ = 1.0;
    QImage cache_;
};

} // namespace Quorvel::Report
