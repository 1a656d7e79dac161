#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace Quorvel::History {

// Printing and exporting a kept PDF, shared by the history window and its
// preview. Failures are shown as messages.
class THistoryActions
{
public:
    // Asks for the export file; tests replace the file dialog.
    using SaveFileNameProvider = std::function<QString(QWidget *parent, const QString &proposed)>;
    static SaveFileNameProvider SetSaveFileNameProvider(SaveFileNameProvider provider);

    // Asks for the printer and prints every page.
    static bool Print(QWidget *parent, const QString &pdfPath);
    // Writes an identical copy of the kept PDF where the user says.
    static bool Export(QWidget *parent, const QString &pdfPath, const QString &fileStem);
};

} // namespace Quorvel::History
