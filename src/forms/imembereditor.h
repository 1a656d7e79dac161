#pragma once

#include <QString>

class QDialog;

// What the main window needs of the member database editor, which lives in
// the administration layer above this one.
class IMemberEditor
{
public:
    virtual ~IMemberEditor() = default;
    virtual void OpenEditorConnection(const QString &server, const QString &database) = 0;
    virtual QDialog *EditorDialog() = 0;
};
