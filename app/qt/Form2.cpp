#include "app/qt/Form2.h"

#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/qt/Fonts.h"
#include "app/qt/QtText.h"
#include "app/qt/Twips.h"
#include "app/qt/WindowSystem.h"

#include <QCloseEvent>
#include <QLabel>

namespace app {

// It takes no input: neither shown nor clicked does it take activation or
// the keyboard from Form1, where the candidate is typing.
Form2::Form2(const QString &contactPhone)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(toQString(form::texts::kForm2Caption));
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_ShowWithoutActivating);
    resize(twips::toPixelRect(form::kForm2Client).size());

    Label1 = new QLabel(toQString(form::texts::instructions(toUtf16(contactPhone))), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::toPixelRect(form::kForm2Label1));
    Label1->setFont(fonts::font(form::kForm2Label1Font));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    setAccessibleName(windowTitle());

    // Kept out of the taskbar: the state must be on the native window
    // before it is first mapped.
    winId();
    windowsystem::setSkipTaskbar(this);
}

bool Form2::isShown()
{
    return isVisible();
}
void Form2::show()
{
    QWidget::show();
}
void Form2::hide()
{
    QWidget::hide();
}

void Form2::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    event->accept();
}

} // namespace app
