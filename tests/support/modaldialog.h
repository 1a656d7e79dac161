#pragma once

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>
#include <functional>

namespace TestSupport {

// Runs `action` on the next modal dialog once it is open. A test that opens
// a modal dialog calls this before the call that blocks in the dialog.
inline void OnNextModal(std::function<void(QDialog *)> action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "no modal dialog is open");
        action(dialog);
    });
}

// The child of `parent` named `name`; the test stops when there is none.
template <class T>
T *Child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

} // namespace TestSupport
