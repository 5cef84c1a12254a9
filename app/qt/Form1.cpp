#include "app/qt/Form1.h"

#include "app/qt/CaptionButton.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form1Layout.h"
#include "app/qt/Form2.h"
#include "app/qt/WindowSystem.h"
#include "app/qt/WindowTwips.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <limits>

namespace app {

using namespace form1layout;

const QString Form1::kCaption =
    QStringLiteral("2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件");
const QString Form1::kNotFoundPrompt = QStringLiteral("身份证号或准考证号错误，请重新输入！");
const QString Form1::kAbsentMarker = QStringLiteral("缺考");

namespace {

const QString kHeading = QStringLiteral("2024年霁县教育系统部分学校公开招聘教师") +
                         QString(16, u' ') + QStringLiteral("笔试成绩");
const QString kOutOfMemory =
    QStringLiteral("查询未能完成：计算机可用内存不足，请关闭其他程序后重试。");

// "确定", without the icon some styles put on standard buttons.
void plainOkButton(QMessageBox &box)
{
    QAbstractButton *ok = box.button(QMessageBox::Ok);
    ok->setText(QStringLiteral("确定"));
    ok->setIcon(QIcon());
}

constexpr QColor kRed(255, 0, 0);

std::u16string_view toUtf16(const QString &text)
{
    return {reinterpret_cast<const char16_t *>(text.utf16()), std::size_t(text.size())};
}

// Both windows are plain QWidgets, which Qt reports to screen readers as
// fillers; they are the program's windows and should read as such.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("app::Form1") || className == QLatin1String("app::Form2"))
        return new QAccessibleWidget(qobject_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

} // namespace

Form1::Form1(const roster::SealedRoster &roster, const BuildTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_roster(roster)
    , m_texts(texts)
    , zhunkaozhenghao(roster.recordCount)
    , xingming(roster.recordCount)
    , shenfenzhenghao(roster.recordCount)
    , chengji(roster.recordCount)
{
    static const bool factoryInstalled = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(factoryInstalled);
    createControls();
    Load();
    // Only now: no tick may come before Load has run to its end.
    Timer1->start();
}

Form1::~Form1()
{
    delete m_form2.data();
}

void Form1::createControls()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(kCaption);
    setWindowIcon(QIcon(QStringLiteral(":/icons/score-query.ico")));
    setFixedSize(twips::toPixelRect({0, 0, kClientWidth, kClientHeight}).size());
    setFont(fonts::song(kWindowFontPoints));
    windowsystem::setFixedWindowHints(this);

    // Designed in tab order; labels take no focus, so the chain that Tab
    // follows is the text boxes, then the buttons.
    for (int i = 0; i < 4; ++i) {
        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1(%1)").arg(i));
        box->setGeometry(twips::toPixelRect(kText1[i]));
        box->setMaxLength(std::numeric_limits<int>::max());
        Text1[std::size_t(i)] = box;
    }
    auto label = [this](const char *name, const QString &caption, const twips::Place &place) {
        auto *l = new QLabel(caption, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(twips::toPixelRect(place));
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(true);
        return l;
    };
    auto red = [](QLabel *l) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kRed);
        l->setPalette(p);
    };
    auto button = [this](const char *name, const QString &caption, const twips::Place &place) {
        auto *b = new CaptionButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips::toPixelRect(place));
        return b;
    };

    Label1 = label("Label1", QStringLiteral("身份证号："), kLabel1);
    Label2 = label("Label2", QStringLiteral("准考证号："), kLabel2);
    Label3 = label("Label3", QStringLiteral("姓    名："), kLabel3);
    Label4 = label("Label4", QStringLiteral("成    绩："), kLabel4);
    Command1 = button("Command1", QStringLiteral("继续查询"), kCommand1);
    Command2 = button("Command2", QStringLiteral("退    出"), kCommand2);
    Command3 = button("Command3", QStringLiteral("确    定"), kCommand3);
    Label5 = label("Label5", kHeading, kLabel5);
    Label5->setFont(fonts::hei(kHeadingFontPoints, true));
    red(Label5);
    Label6 = label("Label6", QStringLiteral("*"), kLabel6);
    Label6->setFont(fonts::hei(kAsteriskFontPoints, true));
    red(Label6);
    Label7 = label("Label7", QStringLiteral("*"), kLabel7);
    Label7->setFont(fonts::hei(kAsteriskFontPoints, true));
    red(Label7);
    Label8 = label("Label8", QStringLiteral("霁县事业单位公开招聘工作领导小组办公室制"), kLabel8);
    Label8->setFont(fonts::song(kCreditFontPoints));
    Command4 = button("Command4", QStringLiteral("软件使用说明"), kCommand4);
    Command4->setFont(fonts::song(kCommand4FontPoints));

    // Screen readers hear the captions without colons and alignment spaces.
    const char *const boxNames[4] = {"身份证号", "准考证号", "姓名", "成绩"};
    for (int i = 0; i < 4; ++i)
        Text1[std::size_t(i)]->setAccessibleName(QString::fromUtf8(boxNames[i]));
    Text1[0]->setAccessibleDescription(QStringLiteral("必填"));
    Text1[1]->setAccessibleDescription(QStringLiteral("必填"));
    for (CaptionButton *b : {Command1, Command2, Command3, Command4})
        b->setAccessibleName(b->text().remove(u' '));
    Label5->setAccessibleName(kHeading.simplified().remove(u' '));
    Label6->setAccessibleName(QStringLiteral("必填"));
    Label7->setAccessibleName(QStringLiteral("必填"));
    for (QLabel *l : {Label1, Label2, Label3, Label4})
        l->setAccessibleName(l->text().remove(u' ').remove(u'：'));

    setTabOrder(Text1[0], Text1[1]);
    setTabOrder(Text1[1], Text1[2]);
    setTabOrder(Text1[2], Text1[3]);
    setTabOrder(Text1[3], Command1);
    setTabOrder(Command1, Command2);
    setTabOrder(Command2, Command3);
    setTabOrder(Command3, Command4);
    Text1[0]->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(50);

    connect(Command1, &QPushButton::clicked, this, &Form1::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form1::Command2_Click);
    connect(Command3, &QPushButton::clicked, this, &Form1::Command3_Click);
    connect(Command4, &QPushButton::clicked, this, &Form1::Command4_Click);
    connect(Timer1, &QTimer::timeout, this, &Form1::Timer1_Timer);
}

void Form1::Load()
{
    using namespace windowtwips;
    const double width = outerWidth(this);
    const double screenW = screenWidth(this);
    setOuterLeft(this, (screenW - width) / 2);
    const double height = outerHeight(this);
    const double screenH = screenHeight(this);
    setOuterTop(this, (screenH - height) / 2);

    for (m_recordCursor = 0; m_recordCursor <= 3; ++m_recordCursor)
        Text1[std::size_t(m_recordCursor)]->setText(QString());

    Text1[2]->hide();
    Text1[3]->hide();
    Label3->hide();
    Label4->hide();
    Command1->hide();
    Command2->hide();

    chushi();
    roster::fillTable(shenfenzhenghao, m_roster, roster::Column::Shenfenzhenghao);
    roster::fillTable(zhunkaozhenghao, m_roster, roster::Column::Zhunkaozhenghao);
}

void Form1::chushi()
{
    roster::fillTable(xingming, m_roster, roster::Column::Xingming);
    roster::fillTable(chengji, m_roster, roster::Column::Chengji);
}

void Form1::Command1_Click()
{
    for (m_resetCounter = 0; m_resetCounter <= 3; ++m_resetCounter)
        Text1[std::size_t(m_resetCounter)]->setText(QString());
    Text1[2]->hide();
    Text1[3]->hide();
    Label3->hide();
    Label4->hide();
    Command1->hide();
    Command2->hide();
    Command3->show();
}

void Form1::Command2_Click()
{
    endProgram();
}

void Form1::Command3_Click()
{
    // One key derivation, a noticeable fraction of a second: say so.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    windowsystem::flush();
    const roster::LookupAnswer answer =
        roster::lookup(m_roster, {zhunkaozhenghao, xingming, shenfenzhenghao, chengji},
                       toUtf16(Text1[0]->text()), toUtf16(Text1[1]->text()), m_recordCursor);
    QGuiApplication::restoreOverrideCursor();

    switch (answer.status) {
    case roster::LookupStatus::Found:
        showFound(answer);
        return;
    case roster::LookupStatus::NotFound: {
        QMessageBox box(QMessageBox::NoIcon, m_texts.appTitle, kNotFoundPrompt, QMessageBox::Ok,
                        this);
        box.setObjectName(QStringLiteral("NotFoundBox"));
        plainOkButton(box);
        box.setWindowModality(Qt::ApplicationModal);
        windowsystem::setFixedWindowHints(&box);
        box.exec();
        Text1[0]->setText(QString());
        Text1[1]->setText(QString());
        return;
    }
    case roster::LookupStatus::Failed: {
        // Not the candidate's fault: keep what was typed so a retry is one click.
        QMessageBox box(QMessageBox::NoIcon, m_texts.appTitle, kOutOfMemory, QMessageBox::Ok, this);
        box.setObjectName(QStringLiteral("LookupFailedBox"));
        plainOkButton(box);
        box.setWindowModality(Qt::ApplicationModal);
        windowsystem::setFixedWindowHints(&box);
        box.exec();
        return;
    }
    }
}

void Form1::showFound(const roster::LookupAnswer &answer)
{
    Command3->hide();
    Command2->show();
    Command1->show();
    Text1[2]->setText(QString::fromStdU16String(answer.name));
    Text1[2]->show();
    Text1[3]->setText(QString::fromStdU16String(answer.score));
    if (Text1[3]->text() == kAbsentMarker)
        Text1[3]->setText(QStringLiteral("0"));
    Text1[3]->show();
    Label3->show();
    Label4->show();
}

Form2 &Form1::form2()
{
    if (!m_form2 || m_form2->isClosed())
        m_form2 = new Form2(*this, m_texts.contactPhone);
    return *m_form2;
}

void Form1::Command4_Click()
{
    Form2 &panel = form2();
    if (panel.isVisible())
        panel.hide();
    else
        panel.show();
}

void Form1::Timer1_Timer()
{
    using namespace windowtwips;
    Form2 &panel = form2();
    const PanelPlacement p =
        dockedPlacement(outerLeft(this), outerTop(this), outerWidth(this), outerHeight(this));
    setOuterLeft(&panel, p.left);
    setOuterTop(&panel, p.top);
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    endProgram();
}

void Form1::endProgram()
{
    // At once, every window with it, and no further tick.
    Timer1->stop();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

} // namespace app
