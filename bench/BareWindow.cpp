// bare-qt-window [WxH] [--text]: the least a Qt Widgets program does to show
// a window, the yardstick bench_window measures score-query against. --text
// adds two labels of Chinese text, one serif and one sans, to tell what the
// font machinery alone costs.
#include <QApplication>
#include <QLabel>
#include <QString>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int width = 606;
    int height = 335;
    bool text = false;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const QStringList size = arg.split(u'x');
        if (arg == QLatin1String("--text"))
            text = true;
        else if (size.size() == 2) {
            width = size[0].toInt();
            height = size[1].toInt();
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setFixedSize(width, height);
    if (text) {
        auto *serif = new QLabel(QStringLiteral("笔试成绩查询"), &window);
        serif->setFont(QFont(QStringLiteral("serif"), 12));
        serif->move(10, 10);
        auto *sans = new QLabel(QStringLiteral("笔试成绩查询"), &window);
        sans->setFont(QFont(QStringLiteral("sans-serif"), 12, QFont::Bold));
        sans->move(10, 40);
    }
    window.show();
    return app.exec();
}
