#include "app/qt/Form2.h"

#include "app/qt/Fonts.h"
#include "app/qt/Twips.h"
#include "app/qt/WindowSystem.h"
#include "app/qt/WindowTwips.h"

#include <QCloseEvent>
#include <QLabel>

namespace app {

namespace {

constexpr twips::Place kDesignedClient = {0, 0, 4680, 5190};
constexpr twips::Place kLabel1 = {360, 480, 3975, 4575};
constexpr double kLabel1FontPoints = 14.25;

} // namespace

PanelPlacement dockedPlacement(double mainLeft, double mainTop, double mainWidth, double mainHeight)
{
    return {mainWidth + mainLeft, mainTop, mainWidth / 2, mainHeight};
}

QString Form2::instructions(const QString &contactPhone)
{
    const QString crlf = QStringLiteral("\r\n");
    return QStringLiteral("软件使用说明：") + crlf +
           QStringLiteral("1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。") +
           crlf + QStringLiteral("2、查询时，必须输入准考证号和身份证号，二者缺一不可。") + crlf +
           QStringLiteral("3、身份证号如有字母，请输入大写字母。") + crlf +
           QStringLiteral("在查询过程中，如有疑问请致电") + contactPhone + QStringLiteral("。");
}

Form2::Form2(const QWidget &form1, const QString &contactPhone)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_form1(form1)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("软件使用说明"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(twips::toPixelRect(kDesignedClient).size());

    Label1 = new QLabel(instructions(contactPhone), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(twips::toPixelRect(kLabel1));
    Label1->setFont(fonts::song(kLabel1FontPoints));
    Label1->setTextFormat(Qt::PlainText);
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    setAccessibleName(windowTitle());

    // Kept out of the taskbar: the state must be on the native window
    // before it is first mapped.
    winId();
    windowsystem::setSkipTaskbar(this);
    Load();
}

void Form2::Load()
{
    using namespace windowtwips;
    const PanelPlacement p = dockedPlacement(outerLeft(&m_form1), outerTop(&m_form1),
                                             outerWidth(&m_form1), outerHeight(&m_form1));
    hide();
    setOuterHeight(this, p.height);
    setOuterWidth(this, p.width);
    setOuterLeft(this, p.left);
    setOuterTop(this, p.top);
}

void Form2::closeEvent(QCloseEvent *event)
{
    m_closed = true;
    event->accept();
}

} // namespace app
