#pragma once

#include "messages.h"

#include <QApplication>
#include <QDialog>
#include <QStringList>
#include <QTest>
#include <QTimer>
#include <functional>

// Helpers of the administration tests.
namespace AdminTest {

// Runs action on the next modal dialog that opens.
inline void OnNextModal(std::function<void(QDialog *)> action)
{
    QTimer::singleShot(0, [action] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY2(dialog, "no modal dialog is open");
        action(dialog);
    });
}

// Types text into a widget key by key, also letters outside ASCII.
inline void TypeText(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

template <class T>
T *Child(QObject *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no child %s", name);
    return found;
}

// Records every message as "caption:text" and answers with `answer`, after
// running `onMessage` (a test's chance to act while the message is up).
struct MessageRecorder {
    QStringList messages;
    Quorvel::MessageAnswer answer = Quorvel::MessageAnswer::Ok;
    std::function<void(const Quorvel::MessageRequest &)> onMessage;

    void Install()
    {
        Quorvel::Messages::SetHandler([this](const Quorvel::MessageRequest &r) {
            messages << r.caption + u':' + r.text;
            if (onMessage)
                onMessage(r);
            return r.buttons == Quorvel::MessageButtons::Ok ? Quorvel::MessageAnswer::Ok : answer;
        });
    }
};

} // namespace AdminTest
