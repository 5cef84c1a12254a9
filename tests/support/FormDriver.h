// Shared by the window tests: builds Form1 on a fixture roster, finds its
// controls by name, types like a candidate, and answers the modal message
// box from inside its own event loop.
#pragma once

#include "app/qt/Form1.h"
#include "app/qt/Form2.h"

#include <QAbstractButton>
#include <QApplication>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace fixtures {
const roster::SealedRoster &smallRoster();
}

namespace testsupport {

inline const QString kTitle = QStringLiteral("测试成绩查询");
inline const QString kPhone = QStringLiteral("0551-1234567");

inline std::unique_ptr<app::Form1> makeForm(const roster::SealedRoster &r = fixtures::smallRoster())
{
    return std::make_unique<app::Form1>(r, app::BuildTexts{kTitle, kPhone});
}

template <typename T = QWidget> T *control(QWidget *form, const QString &name)
{
    return form->findChild<T *>(name);
}

inline QLineEdit *text1(QWidget *form, int i)
{
    return control<QLineEdit>(form, QStringLiteral("Text1(%1)").arg(i));
}

inline QPushButton *command(QWidget *form, int i)
{
    return control<QPushButton>(form, QStringLiteral("Command%1").arg(i));
}

// Every instructions panel that exists and has not been closed.
inline QList<app::Form2 *> livePanels()
{
    QList<app::Form2 *> panels;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<app::Form2 *>(w); p && !p->isClosed())
            panels << p;
    return panels;
}

// Types text as key events; characters QTest::keyClicks cannot map (CJK,
// full-width forms) go in as an input method would commit them.
inline void type(QWidget *w, const QString &text)
{
    for (QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, c.toLatin1());
        else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(w, &commit);
        }
    }
}

// Watches for the next modal QMessageBox; once it is open runs `inspect` on
// it and clicks its OK button. Watching stops when the result is destroyed.
inline std::unique_ptr<QTimer>
answerNextMessageBox(bool *opened, std::function<void(QMessageBox *)> inspect = {}, int pollMs = 10)
{
    *opened = false;
    auto poll = std::make_unique<QTimer>();
    poll->setInterval(pollMs);
    QTimer *p = poll.get();
    QObject::connect(p, &QTimer::timeout, p, [p, opened, inspect] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        p->stop();
        *opened = true;
        if (inspect)
            inspect(box);
        if (QAbstractButton *ok = box->button(QMessageBox::Ok))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            box->reject();
    });
    poll->start();
    return poll;
}

// Types both numbers (Tab between them, as a candidate does) and clicks
// "确    定". Returns whether the not-found box appeared.
inline bool query(QWidget *form, const QString &id, const QString &ticket,
                  std::function<void(QMessageBox *)> inspect = {})
{
    QLineEdit *t0 = text1(form, 0);
    t0->setFocus();
    type(t0, id);
    QTest::keyClick(t0, Qt::Key_Tab);
    type(text1(form, 1), ticket);
    bool opened = false;
    const auto watch = answerNextMessageBox(&opened, std::move(inspect));
    QTest::mouseClick(command(form, 3), Qt::LeftButton);
    return opened;
}

} // namespace testsupport
