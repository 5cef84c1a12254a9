#include "app/qt/MessageBox.h"

#include "app/form/Texts.h"
#include "app/qt/QtText.h"
#include "app/qt/WindowSystem.h"

#include <QAbstractButton>
#include <QIcon>
#include <QMessageBox>

namespace app {

void showMessage(QWidget *owner, std::u16string_view caption, std::u16string_view prompt,
                 const QString &objectName)
{
    QMessageBox box(QMessageBox::NoIcon, toQString(caption), toQString(prompt), QMessageBox::Ok,
                    owner);
    box.setObjectName(objectName);
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ok->setText(toQString(form::texts::kOk));
    ok->setIcon(QIcon());
    box.setWindowModality(Qt::ApplicationModal);
    windowsystem::setFixedWindowHints(&box);
    box.exec();
}

} // namespace app
