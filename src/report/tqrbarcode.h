#pragma once

#include "tqrcode.h"

#include <QWidget>

namespace Quorvel::Report {

// The QR code control: paints its symbol at the largest whole-number scale
// that fits, from the top left corner, on white.
class TQRBarCode : public QWidget
{
    Q_OBJECT
public:
    explicit TQRBarCode(QWidget *parent = nullptr);

    QString Text() const { return code_.Text(); }
    void SetText(const QString &text);
    int QuietZone() const { return code_.QuietZone(); }
    void SetQuietZone(int modules);
    TQRCodeEncoding Encoding() const { return code_.Encoding(); }
    void SetEncoding(TQRCodeEncoding encoding);

    void UpdateQR();
    // The symbol at one pixel per module, quiet zone included.
    const QImage &Bitmap() const { return code_.Bitmap(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    TQRCode code_;
};

} // namespace Quorvel::Report
