// caption-window [--boxes]: the yardstick bench_window measures score-query
// against. A Qt window that shows what the query window shows on entry, the
// same captions at the same places in the same fonts and colour, and does
// nothing else: no roster, no translations, no timer, no window-manager
// hints. The Chinese faces alone make a window cost about twice a bare one,
// so a bare window would flatter nothing and explain nothing. --boxes adds
// the two empty text boxes, printed for reference only.
#include "app/qt/CaptionButton.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form1Layout.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

using namespace app;
using namespace app::form1layout;

namespace {

QLabel *label(QWidget *window, const QString &caption, const twips::Place &place)
{
    auto *l = new QLabel(caption, window);
    l->setGeometry(twips::toPixelRect(place));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setWordWrap(true);
    return l;
}

void red(QLabel *l)
{
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(255, 0, 0));
    l->setPalette(p);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool boxes = QCoreApplication::arguments().contains(QStringLiteral("--boxes"));
    fonts::installSubstitutes();

    // The query window's flags: its frame costs the window manager the same.
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(QStringLiteral("2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件"));
    window.setFixedSize(twips::toPixelRect({0, 0, kClientWidth, kClientHeight}).size());
    window.setFont(fonts::song(kWindowFontPoints));

    if (boxes) {
        for (int i = 0; i < 2; ++i)
            (new QLineEdit(&window))->setGeometry(twips::toPixelRect(kText1[i]));
    }
    label(&window, QStringLiteral("身份证号："), kLabel1);
    label(&window, QStringLiteral("准考证号："), kLabel2);
    (new CaptionButton(QStringLiteral("确    定"), &window))
        ->setGeometry(twips::toPixelRect(kCommand3));
    QLabel *heading = label(&window,
                            QStringLiteral("2024年霁县教育系统部分学校公开招聘教师") +
                                QString(16, u' ') + QStringLiteral("笔试成绩"),
                            kLabel5);
    heading->setFont(fonts::hei(kHeadingFontPoints, true));
    red(heading);
    for (const twips::Place &place : {kLabel6, kLabel7}) {
        QLabel *asterisk = label(&window, QStringLiteral("*"), place);
        asterisk->setFont(fonts::hei(kAsteriskFontPoints, true));
        red(asterisk);
    }
    label(&window, QStringLiteral("霁县事业单位公开招聘工作领导小组办公室制"), kLabel8)
        ->setFont(fonts::song(kCreditFontPoints));
    auto *instructions = new CaptionButton(QStringLiteral("软件使用说明"), &window);
    instructions->setGeometry(twips::toPixelRect(kCommand4));
    instructions->setFont(fonts::song(kCommand4FontPoints));

    window.show();
    return app.exec();
}
