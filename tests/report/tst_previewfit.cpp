// Both previews, the form's before it is issued and the kept form's from the
// history, on a netbook screen of 1024 by 600 pixels with window frames (the
// offscreen platform configured by screen-1024x600.json): each opens within
// the screen's available area over the window that opens it and shows the
// whole page; the form preview's zoom keys still zoom, and the whole page
// follows the window's size until the user zooms.
#include "requestfixture.h"
#include "tformdatajson.h"
#include "tformgenerator.h"
#include "tformreport.h"
#include "thistorypreview.h"
#include "treportpreview.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

using TestSupport::SourceFile;
using TestSupport::RequestFixture;
using namespace Quorvel::Report;
using Quorvel::History::THistoryPreview;

namespace {

QString where(const QRect &r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Nothing of the page is out of view, and it fills the area in one direction.
bool wholePageShown(const QScrollArea *area, const QSize &page)
{
    const QSize room = area->viewport()->size();
    return area->horizontalScrollBar()->maximum() == 0 && area->verticalScrollBar()->maximum() == 0
           && page.width() <= room.width() && page.height() <= room.height()
           && (page.width() >= room.width() - 10 || page.height() >= room.height() - 10);
}

} // namespace

class TestPreviewFit : public QObject
{
    Q_OBJECT

    QWidget owner_; // the main window that opens the previews

    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }

    void checkWithinScreen(QDialog &preview)
    {
        preview.show();
        QVERIFY(QTest::qWaitForWindowExposed(&preview));
        QVERIFY2(available().contains(preview.frameGeometry()), qPrintable(where(preview.frameGeometry())));
        // It takes the room the screen has for it.
        QVERIFY2(preview.frameGeometry().height() >= available().height() - 2, qPrintable(where(preview.frameGeometry())));
    }

private slots:
    void initTestCase()
    {
        QCOMPARE(QGuiApplication::primaryScreen()->size(), QSize(1024, 600));
        owner_.setGeometry(300, 150, 500, 300);
        owner_.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner_));
    }

    void formPreview()
    {
        const Quorvel::Issuing::TFormData data = RequestFixture(QStringLiteral("request_chn.json"));
        TFormReport report;
        Quorvel::Issuing::TOrganisationSettings settings;
        QVERIFY(Quorvel::Issuing::TFormGenerator::Fill(report, SourceFile(QStringLiteral("data/templates/QuorvelMS_CHN.fr3")),
                                                       data, settings)
                    .Loaded);
        TReportPreview preview(report, &owner_);
        checkWithinScreen(preview);
        auto *area = preview.findChild<QScrollArea *>(QStringLiteral("scrollPage"));
        QVERIFY2(wholePageShown(area, area->widget()->size()), qPrintable(where(area->widget()->geometry())));
        const double whole = preview.Zoom();

        // The whole page follows the window's size...
        preview.resize(preview.width() - 200, preview.height() - 150);
        QVERIFY(preview.Zoom() < whole);
        QVERIFY(wholePageShown(area, area->widget()->size()));
        // ...until the user zooms; the zoom then stays.
        preview.findChild<QPushButton *>(QStringLiteral("btnZoomIn"))->click();
        const double zoomed = preview.Zoom();
        QVERIFY(area->verticalScrollBar()->maximum() > 0);
        preview.resize(preview.width() + 100, preview.height() + 100);
        QCOMPARE(preview.Zoom(), zoomed);
        preview.findChild<QPushButton *>(QStringLiteral("btnWholePage"))->click();
        QVERIFY(wholePageShown(area, area->widget()->size()));
    }

    void historyPreview()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("kept.pdf"));
        {
            QPdfWriter writer(pdf);
            writer.setPageSize(QPageSize(QPageSize::A4));
            QPainter painter(&writer);
            painter.drawText(QPoint(500, 1000), QStringLiteral("page 1"));
            writer.newPage();
            painter.drawText(QPoint(500, 1000), QStringLiteral("page 2"));
        }
        THistoryPreview preview(pdf, QStringLiteral("ABC_1213_ABR-2"), &owner_);
        checkWithinScreen(preview);
        auto *area = preview.findChild<QScrollArea *>(QStringLiteral("scrollPage"));
        auto *image = preview.findChild<QLabel *>(QStringLiteral("lblImage"));
        QTRY_VERIFY2(wholePageShown(area, image->pixmap().size()), qPrintable(where(QRect(QPoint(), image->pixmap().size()))));
        // The page keys show the other page whole as well, also after a resize.
        preview.findChild<QSpinBox *>(QStringLiteral("sePage"))->setValue(2);
        preview.resize(preview.width() - 200, preview.height() - 150);
        // The page area takes the new picture's size with the next layout pass.
        QTRY_VERIFY2(wholePageShown(area, image->pixmap().size()), qPrintable(where(QRect(QPoint(), image->pixmap().size()))));
    }
};

QTEST_MAIN(TestPreviewFit)
#include "tst_previewfit.moc"
