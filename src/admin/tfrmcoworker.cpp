/*
 * Collects the data of a new member and helps to find a free NameID, while a list shows members
 * with a similar surname. Each opening runs FormShow(), which empties the fields, connects the
 * module and loads groups and members; typing a surname then narrows the list. The buttons propose
 * a NameID, check one, or take the entry over into coworker_. Nothing is stored here: an accepted
 * dialog tells the caller that coworker_ is complete and confirmed.
 */
#include "tfrmcoworker.h"

#include "databaseerror.h"
#include "messages.h"
#include "siteconfig.h"
#include "tnameid.h"
#include "tquerysnapshotmodel.h"
#include "tquorveldm.h"
#include "ui_tfrmcoworker.h"

#include <QDate>
#include <QHeaderView>
#include <QRegularExpressionValidator>
#include <QScopeGuard>
#include <QShowEvent>

namespace Quorvel::Admin {

using Db::DatabaseError;
using Quorvel::MessageAnswer;
using Quorvel::MessageButtons;
using Quorvel::MessageKind;
using Quorvel::Messages;

namespace {

const QString NotAvailable = QStringLiteral("Name ID is not available!");

// A LIKE pattern that finds the text anywhere, with the text's own % and _
// taken literally.
QString containsPattern(const QString &text)
{
    QString escaped = text;
    // The backslash goes first, or it would double the ones added for % and _. The text 5%_A
    // becomes %5\%\_A%.
    escaped.replace(u'\\', QStringLiteral("\\\\")).replace(u'%', QStringLiteral("\\%")).replace(u'_', QStringLiteral("\\_"));
    return u'%' + escaped + u'%';
}

} // namespace

TfrmCoworker::TfrmCoworker(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmCoworker>())
{
    ui->setupUi(this);
    members_ = new TQuerySnapshotModel({{QStringLiteral("GROUP"), QStringLiteral("Group")},
                                        {QStringLiteral("KURZ"), QStringLiteral("NameID")},
                                        {QStringLiteral("NAME"), QStringLiteral("Firstname")},
                                        {QStringLiteral("SURNAME"), QStringLiteral("Lastname")},
                                        {QStringLiteral("AKTUAL"), QStringLiteral("LastSend")},
                                        {QStringLiteral("EXITDATE"), QStringLiteral("Exit Date")},
                                        {QStringLiteral("PHONE"), QStringLiteral("Phone")},
                                        {QStringLiteral("EMAIL"), QStringLiteral("EMail")}},
                                       this);
    ui->dbList->setModel(members_);
    ui->dbList->verticalHeader()->hide();
    ui->dbList->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
    ui->dbList->horizontalHeader()->setSectionsClickable(true);
    ui->dbList->horizontalHeader()->setStretchLastSection(true);
    // One width for each column of members_, in the same order; a column added there needs a width
    // here and a higher loop bound.
    const int widths[] = {50, 55, 120, 120, 80, 90, 70, 60};
    for (int column = 0; column < 8; ++column)
        ui->dbList->setColumnWidth(column, widths[column]);

    // A digit, then letters, in upper case; the check tells what is wrong
    // with anything else put there.
    ui->edTestNameID->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]\\p{L}{0,2}")), ui->edTestNameID));
    // setText() does not emit textEdited, so this does not call itself. It moves the cursor to the
    // end, hence the saved position.
    connect(ui->edTestNameID, &QLineEdit::textEdited, this, [this](const QString &text) {
        const QString upper = TNameID::UpperCase(text);
        if (upper != text) {
            const int cursor = ui->edTestNameID->cursorPosition();
            ui->edTestNameID->setText(upper);
            ui->edTestNameID->setCursorPosition(cursor);
        }
    });
    // textChanged also fires when code sets the text, so FormShow() blocks the signal while it
    // clears the field.
    connect(ui->edNachname, &QLineEdit::textChanged, this, [this] { edNachnameChange(); });
    connect(ui->btnFindNameID, &QPushButton::clicked, this, [this] { btnFindNameIDClick(); });
    connect(ui->btnCheckNameID, &QPushButton::clicked, this, [this] { btnCheckNameIDClick(); });
    connect(ui->btnNeu, &QPushButton::clicked, this, [this] { btnNeuClick(); });
    connect(ui->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmCoworker::~TfrmCoworker() = default;

// The module may be null; its uses here test for that first.
void TfrmCoworker::SetDatabaseModule(Db::TQuorvelDM *module)
{
    module_ = module;
}

// Only the year is known, so month and day are zeros: 2031 gives "20310000".
QString TfrmCoworker::StartDateText(int year)
{
    return QString::number(year) + QStringLiteral("0000");
}

void TfrmCoworker::showError(const QString &text)
{
    Messages::Show(QStringLiteral("Error"), text, MessageKind::Error);
}

void TfrmCoworker::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restored window keeps its entries; only a real opening resets the form.
    if (event->spontaneous())
        return;
    // Exceptions must not pass through Qt's event handling, so a database error ends here as a
    // message.
    try {
        FormShow();
    } catch (const DatabaseError &error) {
        Messages::Show(QStringLiteral("Quorvel"), error.Text(), MessageKind::Error);
    }
}

void TfrmCoworker::FormShow()
{
    for (QLineEdit *edit : {ui->edVorname, ui->edNachname, ui->edTestNameID, ui->edEMail, ui->edPhone}) {
        // Clearing the surname would otherwise start a search for each opening, before the
        // connection below is settled.
        const QSignalBlocker quiet(edit);
        edit->clear();
    }
    ui->cbGroupSelect->ClearSelection();
    members_->Clear();
    ui->edVorname->setFocus();
    if (!module_)
        return;
    // Read before connecting, since afterwards it would no longer tell whether the module was in
    // use. btnNeuClick() restores the connection by it.
    moduleWasConnected_ = module_->Connected();
    if (!ServerName.isEmpty())
        module_->SetServer(ServerName, DatabaseName); // ends the program when it cannot connect
    else if (!module_->Connected() && !module_->ConnectInstitute())
        return;
    const QString institute =
        Quorvel::SiteConfig::Instance().Value(QStringLiteral("Institute"), QStringLiteral("Code"), QStringLiteral("ZAL"));
    module_->SelectOtherInstitutes(institute, QStringLiteral("\"ACTUALMEMBERS\".\"SURNAME\""), true, true);
    ui->cbGroupSelect->Load(module_->FDQueryGroup());
    // Leaves no group preselected, so the user has to choose one; btnNeuClick() refuses an empty
    // group.
    ui->cbGroupSelect->ClearSelection();
    members_->Load(module_->FDQueryActiveMember());
}

void TfrmCoworker::surnameSearch()
{
    if (!module_ || !module_->Connected())
        return;
    // Both sides are compared in upper case. An empty field gives the pattern %%, which matches
    // every row that has a surname.
    const QString surname = TNameID::UpperCase(ui->edNachname->text().trimmed());
    Db::TQuery &query = module_->FDQueryActiveMember();
    query.SetSQL({QStringLiteral("select *"), QStringLiteral("from \"ACTUALMEMBERS\""),
                  QStringLiteral("where upper(\"SURNAME\") LIKE CAST(:pattern AS VARCHAR(200)) ESCAPE '\\'"),
                  QStringLiteral("order by \"SURNAME\"")},
                 {{QStringLiteral("pattern"), containsPattern(surname)}});
    query.Open();
    members_->Load(query);
}

void TfrmCoworker::edNachnameChange()
{
    try {
        surnameSearch();
    } catch (const DatabaseError &error) {
        Messages::Show(QStringLiteral("Quorvel"), error.Text(), MessageKind::Error);
    }
}

// Without a module no NameID counts as free, so no entry can get past btnNeuClick().
bool TfrmCoworker::nameIDFree(const QString &nameID)
{
    return module_ && module_->IsNameIDFree(nameID);
}

void TfrmCoworker::btnFindNameIDClick()
{
    // The list is not redrawn row by row while the candidates are tried.
    ui->dbList->setUpdatesEnabled(false);
    // Turns updates on again on every way out, also when a query throws.
    const auto redraw = qScopeGuard([this] { ui->dbList->setUpdatesEnabled(true); });
    QString found = QString::fromLatin1(TNameID::NoneFree);
    // The first free candidate wins, so the order of Candidates() is the order of preference.
    for (const QString &candidate : TNameID::Candidates(ui->edVorname->text(), ui->edNachname->text())) {
        if (nameIDFree(candidate)) {
            found = candidate;
            break;
        }
    }
    // setText() bypasses the validator, so the NoneFree text can appear in the field;
    // FormatProblem() catches it later.
    ui->edTestNameID->setText(found);
    surnameSearch();
}

void TfrmCoworker::btnCheckNameIDClick()
{
    ui->dbList->setUpdatesEnabled(false);
    const auto redraw = qScopeGuard([this] { ui->dbList->setUpdatesEnabled(true); });
    const QString nameID = ui->edTestNameID->text().trimmed();
    // The format is tested first, so a malformed NameID causes no database query.
    if (const auto problem = TNameID::FormatProblem(nameID)) {
        showError(*problem);
        return;
    }
    if (nameIDFree(nameID))
        Messages::Show(QStringLiteral("Information"), QStringLiteral("Name ID is available!"), MessageKind::Information);
    else
        showError(NotAvailable);
    surnameSearch();
}

void TfrmCoworker::btnNeuClick()
{
    // The fields are overwritten before the checks, so after a refusal coworker_ may hold a
    // partial or invalid entry. It counts only once the dialog is accepted.
    coworker_.GivenName = ui->edVorname->text().trimmed();
    coworker_.Surname = ui->edNachname->text().trimmed();
    coworker_.NameID = ui->edTestNameID->text().trimmed();
    coworker_.EMail = ui->edEMail->text();
    coworker_.Phone = ui->edPhone->text();
    const QString group = ui->cbGroupSelect->CurrentGroup();
    if (group.isEmpty()) {
        showError(QStringLiteral("Group must be selected!"));
        return;
    }
    coworker_.Group = group;
    coworker_.StartDate = StartDateText(QDate::currentDate().year());
    // A NameID that breaks the rules ("---" from the generator, two
    // characters, umlauts) is never stored.
    if (const auto problem = TNameID::FormatProblem(coworker_.NameID)) {
        showError(*problem);
        return;
    }
    // Asked again even after a successful check by button, because the field may have been edited
    // or the NameID taken since.
    if (!nameIDFree(coworker_.NameID)) {
        showError(NotAvailable);
        return;
    }
    const MessageAnswer answer = Messages::Show(QStringLiteral("Confirm"),
                                                QStringLiteral("You will not be able to delete the new entry! - Continue?"),
                                                MessageKind::Question, MessageButtons::OkCancel);
    // Runs whatever the answer was, because the dialog closes in both cases.
    if (module_) {
        module_->CloseAll();
        // The main window goes on using the module (forms read the
        // organisation parameters through it).
        if (moduleWasConnected_)
            module_->ConnectInstitute();
    }
    // Cancelling the question closes the dialog as rejected; the refusals above return early and
    // leave it open for correction.
    done(answer == MessageAnswer::Ok ? QDialog::Accepted : QDialog::Rejected);
}

} // namespace Quorvel::Admin
