#pragma once

#include <QWidget>
#include <memory>

namespace Ui {
class TIntakeWindow;
}
class QSortFilterProxyModel;

namespace Quorvel::Intake {

class TFormIntake;
class TIntakeFolderWatch;
class TIntakeList;
class TIntakeTableModel;
enum class TSampleState;

// The department's window: forms and scans come in by drag and drop, the
// file dialog or a watched folder; their samples are listed with their
// problems and second copies, marked received and done, shown page by page
// and exported as CSV. No database server and no logon.
class TIntakeWindow : public QWidget
{
    Q_OBJECT
public:
    TIntakeWindow(TIntakeList &list, const TFormIntake &intake, QWidget *parent = nullptr);
    ~TIntakeWindow() override;

    // Reads the files and lists what they gave; problems go to the status line.
    void AddFiles(const QStringList &paths);
    void WatchFolder(const QString &folder);
    void MarkSelected(TSampleState state);
    // Writes the list as CSV; false, with the reason in the status line, when it cannot.
    bool ExportCsv(const QString &path);
    QString StatusText() const;

signals:
    // The user chose a folder to watch (empty: none).
    void FolderWatched(const QString &folder);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void reload();
    void showSelectedPage();
    void chooseFiles();
    void chooseFolder();
    void chooseExport();
    QList<qint64> selectedIds() const;
    void report(const QStringList &lines);

    std::unique_ptr<Ui::TIntakeWindow> ui_;
    TIntakeList &list_;
    const TFormIntake &intake_;
    TIntakeTableModel *model_;
    QSortFilterProxyModel *sorted_;
    TIntakeFolderWatch *watch_;
};

} // namespace Quorvel::Intake
