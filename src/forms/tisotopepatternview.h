#pragma once

#include "tisotopepattern.h"

#include <QWidget>

namespace Quorvel::Forms {

// A small stick spectrum of an isotope pattern: one line per peak, its
// height the relative intensity, the mass range of the pattern along the
// bottom. The hint lists the peaks.
class TIsotopePatternView : public QWidget
{
    Q_OBJECT

public:
    explicit TIsotopePatternView(QWidget *parent = nullptr);

    void SetPeaks(const QList<MS::TIsotopePeak> &peaks, bool massToCharge);
    const QList<MS::TIsotopePeak> &Peaks() const { return peaks_; }
    void Clear();

    QSize sizeHint() const override { return {180, 70}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MS::TIsotopePeak> peaks_;
};

} // namespace Quorvel::Forms
