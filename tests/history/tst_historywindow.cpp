// The history window: the kept forms listed, sorted and filtered, opened in
// the preview from the keyboard, exported as identical copies, mailed again
// only where a department takes them, and the keeping settings saved.
#include "messagerecorder.h"
#include "modaldialog.h"
#include "thistoryactions.h"
#include "thistorylistmodel.h"
#include "thistorypreview.h"
#include "thistorysettings.h"
#include "thistorystore.h"
#include "thistorywindow.h"
#include "tinifile.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace Quorvel;
using namespace Quorvel::History;
using Quorvel::Issuing::TFormKind;
using TestSupport::Child;
using TestSupport::OnNextModal;

namespace {

// A real two-page PDF, as the preview has to draw it.
QByteArray twoPagePdf(const QString &title)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // The inner block ends the painter and then the writer, in reverse order of their
        // construction, before bytes is returned. The closing part of a PDF is written only when
        // painting ends, so without the block the returned data would lack it.
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        QPainter painter(&writer);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 24));
        // Positions are in dots: at QPdfWriter's default of 1200 per inch, (500, 1000) lies about
        // 0.4 inch to the right and 0.8 inch down.
        painter.drawText(QPoint(500, 1000), title);
        writer.newPage();
        painter.drawText(QPoint(500, 1000), title + QStringLiteral(" page 2"));
    }
    return bytes;
}

// A file that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Qt Test calls init() before each test function and before each data row, so every test gets a
// fresh folder, store and settings file with the same three forms. A test may therefore delete a
// kept PDF or change a mail state without touching the next one. Each test builds its own window
// over them.
class TestHistoryWindow : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> dir_;
    // Declared after dir_, so that at the end the store and the settings are destroyed before
    // their folder is removed.
    std::unique_ptr<THistoryStore> store_;
    std::unique_ptr<TIniFile> settings_;

    // Keeps one form under the stem "ABC_1213_" plus the sample name. Tests find it again by that
    // stem, so sample names must differ within a test.
    void add(TFormKind kind, const QString &sample, int daysAgo, bool internal, TMailState mail)
    {
        THistoryEntry e;
        e.Kind = kind;
        e.SampleName = sample;
        e.FileStem = QStringLiteral("ABC_1213_") + sample;
        // Different ages give a definite order by date: forms 0, 3 and 20 days old list as XYZ-3,
        // ABR-2, ABR-1.
        e.IssuedAt = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
        e.NameID = QStringLiteral("ABR");
        e.Internal = internal;
        e.Count = internal ? TCountState::Counted : TCountState::NotCounted;
        e.Mail = mail;
        // The PDF shows its own stem, so the PDFs of two forms differ and a comparison of bytes
        // can tell them apart.
        store_->Add(e, twoPagePdf(e.FileStem));
    }

    // The shown texts of one column, from the top row down. Only rows the model has read so far
    // are counted by rowCount(), so with paging this is the loaded part of the list and not the
    // whole history.
    static QStringList column(QTableView *list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list->model()->rowCount(); ++row)
            texts << list->model()->index(row, column).data().toString();
        return texts;
    }

    // Three forms more, so that a page of two leaves forms for later pages.
    THistoryListModel *pagedByTwo(THistoryWindow &window)
    {
        // Null when the view has another kind of model; the callers check the result before they
        // go on.
        auto *model = dynamic_cast<THistoryListModel *>(Child<QTableView>(&window, "tvForms")->model());
        if (model) {
            model->SetPageSize(2);
            // The window has already filled its list with the former page size. Setting the same
            // listing again starts it anew, now with two rows.
            model->SetListing(model->Listing());
        }
        return model;
    }

    // Together with the forms of init() this makes six, aged 0, 1, 3, 5, 10 and 20 days. The tests
    // call it before they build the window, so that its list already covers all six.
    void addThreeMore()
    {
        add(TFormKind::MS, QStringLiteral("ABR-4"), 10, true, TMailState::Sent);
        add(TFormKind::CHN, QStringLiteral("ABR-5"), 5, true, TMailState::Sent);
        // The lower-case name sits among upper-case ones, so a filter such as "_abr" has to ignore
        // case to find them all.
        add(TFormKind::MS, QStringLiteral("abr-6"), 1, true, TMailState::Sent);
    }

    // The sample must be on a page already read, since column() sees no others. Column 1 holds the
    // sample name.
    static void select(QTableView *list, const QString &sample)
    {
        const int row = column(list, 1).indexOf(sample);
        QVERIFY(row >= 0);
        list->setCurrentIndex(list->model()->index(row, 0));
    }

private slots:
    void init()
    {
        dir_ = std::make_unique<QTemporaryDir>();
        // The user's settings file, where the last export folder is kept.
        qputenv("XDG_CONFIG_HOME", dir_->filePath(QStringLiteral("config")).toUtf8());
        store_ = std::make_unique<THistoryStore>(dir_->filePath(QStringLiteral("History")));
        settings_ = std::make_unique<TIniFile>(dir_->filePath(QStringLiteral("Quorvel.ini")));
        // One form for each mail state the tests need: sent, not sent, and an external one that is
        // not mailed. Their kinds differ too, so filtering by kind leaves a single row.
        add(TFormKind::MS, QStringLiteral("ABR-1"), 20, true, TMailState::Sent);
        add(TFormKind::CHN, QStringLiteral("ABR-2"), 3, true, TMailState::NotSent);
        add(TFormKind::XPS, QStringLiteral("XYZ-3"), 0, false, TMailState::NotMailed);
    }

    void listSortsAndFilters()
    {
        THistoryWindow window(*store_, *settings_);
        auto *list = Child<QTableView>(&window, "tvForms");
        // Without any sorting by the user the newest form comes first.
        QCOMPARE(column(list, 1), (QStringList{"XYZ-3", "ABR-2", "ABR-1"}));
        // Ascending by column 3 turns the order round: 20, 3 and 0 days old.
        list->sortByColumn(3, Qt::AscendingOrder);
        QCOMPARE(column(list, 1), (QStringList{"ABR-1", "ABR-2", "XYZ-3"}));
        list->sortByColumn(0, Qt::AscendingOrder);
        QCOMPARE(column(list, 0), (QStringList{"CHN", "MS", "XPS"}));

        // The selected form stays selected while the filter shows it.
        list->selectRow(column(list, 1).indexOf(QStringLiteral("ABR-2")));
        // Lower case on purpose: the filter finds "ABR-2" whatever the case.
        Child<QLineEdit>(&window, "edFilter")->setText(QStringLiteral("abr-2"));
        QCOMPARE(column(list, 1), QStringList{"ABR-2"});
        QVERIFY(window.Selected());
        QCOMPARE(window.Selected()->SampleName, QStringLiteral("ABR-2"));
        QVERIFY(Child<QPushButton>(&window, "btnOpen")->isEnabled());
        // This filter hides the selected form. The selection must then be empty and the button
        // disabled, or the user could open a form that is no longer in view.
        Child<QLineEdit>(&window, "edFilter")->setText(QStringLiteral("xyz"));
        QCOMPARE(column(list, 1), QStringList{"XYZ-3"});
        QVERIFY(!window.Selected());
        QVERIFY(!Child<QPushButton>(&window, "btnOpen")->isEnabled());
        Child<QLineEdit>(&window, "edFilter")->clear();
        QCOMPARE(column(list, 1).size(), 3);
        Child<QComboBox>(&window, "cbKind")->setCurrentText(QStringLiteral("MS"));
        QCOMPARE(column(list, 1), QStringList{"ABR-1"});
        // The kind filter is taken back first because the filters work together: the only MS form
        // was sent, so MS with "not sent" would leave nothing, while ABR-2 is a CHN form.
        Child<QComboBox>(&window, "cbKind")->setCurrentIndex(0);
        Child<QComboBox>(&window, "cbMail")->setCurrentText(QStringLiteral("not sent"));
        QCOMPARE(column(list, 1), QStringList{"ABR-2"});
    }

    // The list shows its first page; the rest is read as it scrolls to its end.
    void laterPagesAppearOnScrolling()
    {
        addThreeMore();
        THistoryWindow window(*store_, *settings_);
        THistoryListModel *model = pagedByTwo(window);
        QVERIFY(model);
        auto *list = Child<QTableView>(&window, "tvForms");
        QCOMPARE(column(list, 1), (QStringList{"XYZ-3", "abr-6"}));
        // Room for the header and at most three rows, so six forms cannot all be in view and the
        // last ones need scrolling.
        list->setFixedHeight(list->horizontalHeader()->sizeHint().height() + 3 * list->verticalHeader()->defaultSectionSize());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Less than six and not exactly two, because a view may ask its model for more rows by
        // itself while it is being laid out.
        QVERIFY(model->rowCount() < 6);
        // The comma expression scrolls down again at each try. One scroll reaches only the end of
        // what is loaded, and with pages of two it takes more than one page to get from two rows
        // to six.
        QTRY_VERIFY_WITH_TIMEOUT((list->scrollToBottom(), model->rowCount() == 6), 5000);
        // Each later page continues where the last one ended: no form is missing or listed twice,
        // and the order by age still holds.
        QCOMPARE(column(list, 1), (QStringList{"XYZ-3", "abr-6", "ABR-2", "ABR-5", "ABR-4", "ABR-1"}));
    }

    // Find looks through the whole history, and the selected form stays
    // selected, read up to where it is, when a filter or an order puts it
    // beyond the first page.
    void findAndSelectionReachBeyondTheFirstPage()
    {
        addThreeMore();
        THistoryWindow window(*store_, *settings_);
        QVERIFY(pagedByTwo(window));
        auto *list = Child<QTableView>(&window, "tvForms");
        auto *find = Child<QLineEdit>(&window, "edFilter");
        // ABR-1 is the oldest of six and so on the third page. Finding it shows that the filter
        // searches the store and not just the two rows loaded.
        find->setText(QStringLiteral("abr-1"));
        QCOMPARE(column(list, 1), QStringList{"ABR-1"});
        select(list, QStringLiteral("ABR-1"));
        find->setText(QStringLiteral("_abr")); // the form file, not the user
        // Five forms match and ABR-1 is the last of them, so the list has to read 2, then 4, then
        // 5 rows to keep it selected.
        QCOMPARE(column(list, 1), (QStringList{"abr-6", "ABR-2", "ABR-5", "ABR-4", "ABR-1"}));
        QCOMPARE(list->currentIndex().row(), 4);
        QCOMPARE(window.Selected()->SampleName, QStringLiteral("ABR-1"));
        // Now ABR-1 sorts first and the first page already holds it, so two rows are enough.
        list->sortByColumn(1, Qt::AscendingOrder);
        QCOMPARE(column(list, 1), (QStringList{"ABR-1", "ABR-2"}));
        QCOMPARE(window.Selected()->SampleName, QStringLiteral("ABR-1"));
        // The opposite order puts ABR-1 last again, and the list is read to its fifth row once
        // more.
        list->sortByColumn(1, Qt::DescendingOrder);
        QCOMPARE(column(list, 1), (QStringList{"abr-6", "ABR-5", "ABR-4", "ABR-2", "ABR-1"}));
        QCOMPARE(window.Selected()->SampleName, QStringLiteral("ABR-1"));
        QVERIFY(Child<QPushButton>(&window, "btnOpen")->isEnabled());
    }

    void enterOpensPreviewAndExportCopiesTheKeptPdf()
    {
        TestSupport::MessageRecorder messages;
        THistoryWindow window(*store_, *settings_);
        window.show();
        auto *list = Child<QTableView>(&window, "tvForms");
        select(list, QStringLiteral("ABR-2"));
        const QString kept = store_->PdfPath(*store_->FindByStem(QStringLiteral("ABC_1213_ABR-2")));
        const QString target = dir_->filePath(QStringLiteral("exports/copy.pdf"));
        QVERIFY(QDir().mkpath(QFileInfo(target).absolutePath()));
        QStringList proposed;
        // Answers in place of the save dialog and notes each proposed name. The provider is static
        // and this one refers to local variables, so the previous one has to be put back before
        // the function ends.
        const auto previous = THistoryActions::SetSaveFileNameProvider([&](QWidget *, const QString &name) {
            proposed << name;
            return target;
        });
        int pages = 0;
        bool drawn = false;
        // Set up before the key press, because the preview is modal and the code after the key
        // press has to wait until it closes. The last click, on btnClose, lets the test go on.
        OnNextModal([&](QDialog *dialog) {
            auto *preview = qobject_cast<THistoryPreview *>(dialog);
            QVERIFY(preview);
            pages = preview->PageCount();
            drawn = !Child<QLabel>(preview, "lblImage")->pixmap().isNull();
            Child<QPushButton>(preview, "btnExport")->click();
            Child<QPushButton>(preview, "btnClose")->click();
        });
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Return);
        // The window's own export starts where the preview's export went.
        Child<QPushButton>(&window, "btnExport")->click();
        THistoryActions::SetSaveFileNameProvider(previous);
        // The checks wait until the provider is restored, since a failing QCOMPARE leaves the
        // function at once.
        QCOMPARE(pages, 2);
        QVERIFY(drawn);
        QCOMPARE(messages.Lines(), QStringList());
        // Both exports went to the same target, and it must equal the kept PDF byte for byte.
        QCOMPARE(readAll(target), readAll(kept));
        // init() gives an empty settings folder, so no export folder is known and the first
        // proposal is in the documents folder. The second is in "exports", where the first copy
        // was saved. Both names are the stem with ".pdf".
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        QCOMPARE(proposed, (QStringList{QDir(documents).filePath(QStringLiteral("ABC_1213_ABR-2.pdf")),
                                        dir_->filePath(QStringLiteral("exports/ABC_1213_ABR-2.pdf"))}));
    }

    void missingPdfIsReported()
    {
        TestSupport::MessageRecorder messages;
        THistoryWindow window(*store_, *settings_);
        select(Child<QTableView>(&window, "tvForms"), QStringLiteral("ABR-1"));
        // Removed after the window has listed and selected the form, so the list still offers a
        // form whose file is gone.
        QVERIFY(QFile::remove(store_->PdfPath(*store_->FindByStem(QStringLiteral("ABC_1213_ABR-1")))));
        window.OpenSelected();
        QCOMPARE(messages.requests.size(), 1);
        QVERIFY(messages.requests.first().text.contains(QStringLiteral("cannot be read as PDF")));
    }

    void resendOnlyWhereADepartmentTakesIt_data()
    {
        QTest::addColumn<QString>("sample");
        QTest::addColumn<QString>("unavailable"); // why no mail can start
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("sent");
        QTest::addColumn<QString>("state");
        QTest::newRow("CHN not sent, now sent") << "ABR-2" << "" << true << true << "sent";
        QTest::newRow("CHN not sent, fails again") << "ABR-2" << "" << true << false << "not sent";
        // A failed second mail does not undo the first: the form was sent once and stays "sent".
        QTest::newRow("MS sent before, fails now") << "ABR-1" << "" << true << false << "sent";
        QTest::newRow("external XPS") << "XYZ-3" << "" << false << false << "not mailed";
        QTest::newRow("no mail account") << "ABR-2" << "No mail server is configured." << false << false << "not sent";
    }

    void resendOnlyWhereADepartmentTakesIt()
    {
        QFETCH(QString, sample);
        QFETCH(QString, unavailable);
        QFETCH(bool, enabled);
        QFETCH(bool, sent);
        QFETCH(QString, state);
        THistoryWindow window(*store_, *settings_);
        QList<QPair<TFormKind, QString>> mailed;
        // The resender only notes its arguments and returns the outcome of the data row, so no
        // mail leaves the test.
        window.SetResender(
            [&](TFormKind kind, const QString &pdf) {
                mailed.append({kind, pdf});
                return Issuing::TMailAttempt{sent ? Issuing::TMailOutcome::Sent : Issuing::TMailOutcome::NotSent, {}};
            },
            unavailable);
        auto *list = Child<QTableView>(&window, "tvForms");
        select(list, sample);
        auto *resend = Child<QPushButton>(&window, "btnResend");
        QCOMPARE(resend->isEnabled(), enabled);
        // The disabled button says why when no mail can start.
        QCOMPARE(resend->toolTip().contains(unavailable) && !resend->toolTip().isEmpty(), !unavailable.isEmpty());
        // click() does nothing on a disabled button, so the rows that are not enabled must leave
        // the mailed list empty.
        resend->click();
        // Read from the store after the click, so the new state must have been kept there and not
        // just shown.
        const THistoryEntry entry = *store_->FindByStem(QStringLiteral("ABC_1213_") + sample);
        QCOMPARE(mailed.size(), enabled ? 1 : 0);
        if (enabled) {
            QCOMPARE(mailed.first().first, entry.Kind);
            QCOMPARE(mailed.first().second, store_->PdfPath(entry));
        }
        QCOMPARE(MailStateText(entry.Mail), state);
        // The row is looked up again by name, because the list may have been renewed after the
        // mail.
        QCOMPARE(column(list, 6).at(column(list, 1).indexOf(sample)), state);
    }

    void keepingSettingsAreSaved()
    {
        THistoryWindow window(*store_, *settings_);
        // The settings file is new, so these are the defaults: keeping is on, for 730 days.
        QVERIFY(Child<QCheckBox>(&window, "cbKeep")->isChecked());
        QCOMPARE(Child<QSpinBox>(&window, "seMaxAge")->value(), 730);
        Child<QCheckBox>(&window, "cbKeep")->setChecked(false);
        Child<QSpinBox>(&window, "seMaxAge")->setValue(90);
        // A second reader on the same file, while the window is still open: each change must have
        // been saved as it was made, without closing the window.
        TIniFile reread(settings_->FileName());
        const THistorySettings saved = THistorySettings::Read(reread);
        QCOMPARE(saved.Keep, false);
        QCOMPARE(saved.MaxAgeDays, 90);
    }

    // QUORVEL_SCREENSHOTS=FOLDER: the window as docs/images shows it.
    void screenshot()
    {
        const QString folder = qEnvironmentVariable("QUORVEL_SCREENSHOTS");
        if (folder.isEmpty())
            QSKIP("QUORVEL_SCREENSHOTS is not set");
        THistoryWindow window(*store_, *settings_);
        // With a resender set, the window appears as it does where mail can be sent. Nothing here
        // clicks the button.
        window.SetResender([](TFormKind, const QString &) { return Issuing::TMailAttempt{}; });
        window.resize(860, 420);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        select(Child<QTableView>(&window, "tvForms"), QStringLiteral("ABR-2"));
        QTest::qWait(200);
        QVERIFY(window.grab().save(QDir(folder).filePath(QStringLiteral("history-window.png"))));
    }
};

// Widgets need the QApplication that this main creates. The moc file is included below because the
// class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(TestHistoryWindow)
#include "tst_historywindow.moc"
