/*
 * Declares a dialog whose result is a list of button texts, shared by the caller and the click
 * handling.
 */
#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

class QPushButton;
namespace Ui {
class TfrmElementSelection;
}

namespace Quorvel::Forms {

// Periodic-table picker for the XPS elements: at most six, in click order.
class TfrmElementSelection : public QDialog
{
    Q_OBJECT

public:
    explicit TfrmElementSelection(QWidget *parent = nullptr);
    ~TfrmElementSelection() override;

    static constexpr int MaxElements = 6;
    // Button texts in click order; set it before showing, since FormShow marks the buttons from
    // it.
    QStringList Selection;
    QString SelectionText() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void FormShow();
    void ElementClick(QPushButton *button);
    void setSelected(QPushButton *button, bool selected);
    bool isSelected(const QPushButton *button) const;

    std::unique_ptr<Ui::TfrmElementSelection> ui;
    // The element buttons only, without accept and reject.
    QList<QPushButton *> buttons_;
};

} // namespace Quorvel::Forms
