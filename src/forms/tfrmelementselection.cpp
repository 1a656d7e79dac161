/*
 * Lets the user toggle element buttons while Selection, the button marks and the text line stay in
 * step. Showing the dialog copies Selection onto the buttons, and each click then changes
 * Selection directly, so the caller sets it before showing and reads it afterwards.
 */
#include "tfrmelementselection.h"

#include "ui_tfrmelementselection.h"

#include <QShowEvent>

namespace Quorvel::Forms {

TfrmElementSelection::TfrmElementSelection(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmElementSelection>())
{
    ui->setupUi(this);
    QFont dialogFont(QStringLiteral("Segoe UI"));
    dialogFont.setPixelSize(12);
    setFont(dialogFont);
    setFixedSize(468, 203);
    for (QPushButton *button : findChildren<QPushButton *>()) {
        // The underscore tells element buttons from BitBtn1 and BitBtn2, which accept and reject.
        if (!button->objectName().startsWith(u"BitBtn_"))
            continue;
        buttons_.append(button);
        setSelected(button, false);
        connect(button, &QPushButton::clicked, this, [this, button] { ElementClick(button); });
    }
    connect(ui->BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

TfrmElementSelection::~TfrmElementSelection() = default;

QString TfrmElementSelection::SelectionText() const
{
    return Selection.join(QStringLiteral(", "));
}

bool TfrmElementSelection::isSelected(const QPushButton *button) const
{
    return button->property("selected").toBool();
}

void TfrmElementSelection::setSelected(QPushButton *button, bool selected)
{
    button->setProperty("selected", selected);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, selected ? Qt::red : Qt::black);
    button->setPalette(palette);
}

void TfrmElementSelection::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // and need no reload.
    if (!event->spontaneous())
        FormShow();
}

void TfrmElementSelection::FormShow()
{
    ui->leSelElements->clear();
    for (QPushButton *button : std::as_const(buttons_))
        setSelected(button, Selection.contains(button->text()));
    ui->leSelElements->setText(SelectionText());
}

// Clicking C, O, N and then O again leaves "C, N"; another click on O puts it at the end.
void TfrmElementSelection::ElementClick(QPushButton *button)
{
    if (isSelected(button)) {
        setSelected(button, false);
        Selection.removeAll(button->text());
    } else {
        // A seventh element is ignored without a mark; one of the six must be deselected first.
        if (Selection.size() >= MaxElements)
            return;
        setSelected(button, true);
        Selection.append(button->text());
    }
    ui->leSelElements->setText(SelectionText());
}

} // namespace Quorvel::Forms
