/*
 * Prints a kept form or copies it to a place the user chooses. Both actions return true only when
 * the work was done; a cancelled dialog gives false without a message, while a failure shows one
 * first. Export asks for its target through a replaceable function, which is the file dialog until
 * SetSaveFileNameProvider sets another.
 */
#include "thistoryactions.h"

#include "messages.h"
#include "texportfolder.h"
#include "tpdfpages.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>

namespace Quorvel::History {

namespace {

THistoryActions::SaveFileNameProvider &saveFileNameProvider()
{
    // Made at the first call and handed out by reference, so that SetSaveFileNameProvider can
    // replace it in place.
    static THistoryActions::SaveFileNameProvider provider = [](QWidget *parent, const QString &proposed) {
        return QFileDialog::getSaveFileName(parent, QObject::tr("Export to PDF"), proposed,
                                            QObject::tr("PDF files (*.pdf)"));
    };
    return provider;
}

void showError(const QString &text)
{
    Messages::Show(QStringLiteral("Error"), text, MessageKind::Error);
}

} // namespace

THistoryActions::SaveFileNameProvider THistoryActions::SetSaveFileNameProvider(SaveFileNameProvider provider)
{
    SaveFileNameProvider previous = saveFileNameProvider();
    saveFileNameProvider() = std::move(provider);
    // The caller can use this to put the former provider back.
    return previous;
}

bool THistoryActions::Print(QWidget *parent, const QString &pdfPath)
{
    try {
        // Loaded before the dialog, so a PDF that makes this throw is reported before the user
        // chooses a printer.
        const TPdfPages pages(pdfPath);
        QPrinter printer(QPrinter::HighResolution);
        QPrintDialog dialog(&printer, parent);
        if (dialog.exec() != QDialog::Accepted)
            return false;
        if (pages.Print(printer))
            return true;
        showError(QObject::tr("The form could not be printed."));
    } catch (const std::exception &e) {
        showError(QString::fromUtf8(e.what()));
    }
    return false;
}

bool THistoryActions::Export(QWidget *parent, const QString &pdfPath, const QString &fileStem)
{
    TExportFolder folder;
    const QString target = saveFileNameProvider()(parent, folder.Proposed(fileStem + QStringLiteral(".pdf")));
    if (target.isEmpty())
        return false;
    QFile source(pdfPath);
    QSaveFile copy(target);
    if (!source.open(QIODevice::ReadOnly)) {
        showError(QObject::tr("The kept form %1 cannot be read: %2").arg(QDir::toNativeSeparators(pdfPath), source.errorString()));
        return false;
    }
    const QByteArray pdf = source.readAll();
    // QSaveFile replaces the target only on commit, so a failed write leaves an existing file as
    // it was. The source has been read in full by then.
    if (!copy.open(QIODevice::WriteOnly) || copy.write(pdf) != pdf.size() || !copy.commit()) {
        showError(QObject::tr("The file %1 cannot be written: %2").arg(QDir::toNativeSeparators(target), copy.errorString()));
        return false;
    }
    // Reached only after a successful commit, so a cancelled or failed export is not remembered.
    folder.Remember(target);
    return true;
}

} // namespace Quorvel::History
