// bare-qt-window [WxH]: the least a Qt Widgets program does to show a window.
// bench_window prints it for reference beside its yardstick, the caption
// window, to tell what the Chinese faces cost on their own.
#include <QApplication>
#include <QString>
#include <QWidget>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    int width = 606;
    int height = 335;
    for (int i = 1; i < argc; ++i) {
        const QStringList size = QString::fromLocal8Bit(argv[i]).split(u'x');
        if (size.size() == 2) {
            width = size[0].toInt();
            height = size[1].toInt();
        }
    }
    QWidget window;
    window.setWindowTitle(QStringLiteral("bare Qt window"));
    window.setFixedSize(width, height);
    window.show();
    return app.exec();
}
