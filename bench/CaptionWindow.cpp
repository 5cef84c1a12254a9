// caption-window [--boxes]: the yardstick bench_window measures score-query
// against. A Qt window that shows what the query window shows on entry, the
// same captions at the same places in the same fonts and colour, and does
// nothing else: no roster, no translations, no timer, no window-manager
// hints. The Chinese faces alone make a window cost about twice a bare one,
// so a bare window would flatter nothing and explain nothing. --boxes adds
// the two empty text boxes, printed for reference only.
#include "app/form/Layout.h"
#include "app/qt/CaptionButton.h"
#include "app/qt/Fonts.h"
#include "app/qt/QtText.h"
#include "app/qt/Twips.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QWidget>

using namespace app;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const bool boxes = QCoreApplication::arguments().contains(QStringLiteral("--boxes"));
    fonts::installSubstitutes();

    // The query window's flags: its frame costs the window manager the same.
    QWidget window(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                Qt::MSWindowsFixedSizeDialogHint);
    window.setWindowTitle(toQString(form::texts::kForm1Caption));
    window.setFixedSize(
        twips::toPixelRect({0, 0, form::kForm1ClientWidth, form::kForm1ClientHeight}).size());
    window.setFont(fonts::font(form::kForm1Font));

    // What the entry state shows: every control but the result rows and
    // their buttons; the text boxes only with --boxes.
    using form::Control;
    for (const form::ControlDesign &d : form::kForm1Controls) {
        if (d.id == Control::Text1_2 || d.id == Control::Text1_3 || d.id == Control::Label3 ||
            d.id == Control::Label4 || d.id == Control::Command1 || d.id == Control::Command2)
            continue;
        QWidget *w = nullptr;
        switch (d.kind) {
        case form::Kind::TextBox:
            if (!boxes)
                continue;
            w = new QLineEdit(&window);
            break;
        case form::Kind::Label: {
            auto *l = new QLabel(toQString(d.caption), &window);
            l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            l->setWordWrap(true);
            if (d.red) {
                QPalette p = l->palette();
                p.setColor(QPalette::WindowText,
                           QColor(form::kRed.red, form::kRed.green, form::kRed.blue));
                l->setPalette(p);
            }
            w = l;
            break;
        }
        case form::Kind::Button:
            w = new CaptionButton(toQString(d.caption), &window);
            break;
        }
        w->setGeometry(twips::toPixelRect(d.place));
        w->setFont(fonts::font(d.font));
    }

    window.show();
    return app.exec();
}
