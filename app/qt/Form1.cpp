#include "app/qt/Form1.h"

#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/qt/CaptionButton.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form2.h"
#include "app/qt/MessageBox.h"
#include "app/qt/QtText.h"
#include "app/qt/Twips.h"
#include "app/qt/WindowSystem.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include <limits>

namespace app {

namespace {

QColor toQColor(form::Colour c)
{
    return QColor(c.red, c.green, c.blue);
}

// Both windows are plain QWidgets, which Qt reports to screen readers as
// fillers; they are the program's windows and should read as such.
QAccessibleInterface *windowAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String("app::Form1") || className == QLatin1String("app::Form2"))
        return new QAccessibleWidget(qobject_cast<QWidget *>(object), QAccessible::Window);
    return nullptr;
}

form::BuildTexts formTexts(const BuildTexts &texts)
{
    return {toUtf16(texts.appTitle), toUtf16(texts.contactPhone)};
}

} // namespace

Form1::Form1(const roster::SealedRoster &roster, const BuildTexts &texts, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , m_form(*this, roster, formTexts(texts))
{
    static const bool factoryInstalled = (QAccessible::installFactory(windowAccessible), true);
    Q_UNUSED(factoryInstalled);
    createControls();
    m_form.Load();
    // Only now: no tick may come before Load has run to its end.
    Timer1->start();
}

Form1::~Form1()
{
    delete m_form2.data();
}

void Form1::createControls()
{
    using form::Kind;
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(toQString(form::texts::kForm1Caption));
    setWindowIcon(QIcon(QStringLiteral(":/icons/score-query.ico")));
    setFixedSize(
        twips::toPixelRect({0, 0, form::kForm1ClientWidth, form::kForm1ClientHeight}).size());
    setFont(fonts::font(form::kForm1Font));
    windowsystem::setFixedWindowHints(this);

    // Created in tab order; labels take no focus, so the chain that Tab
    // follows is the text boxes, then the buttons.
    QWidget *previous = nullptr;
    int box = 0;
    for (const form::ControlDesign &d : form::kForm1Controls) {
        const QString caption = toQString(d.caption);
        QWidget *w = nullptr;
        switch (d.kind) {
        case Kind::TextBox: {
            auto *edit = new QLineEdit(this);
            edit->setMaxLength(std::numeric_limits<int>::max());
            edit->setAccessibleName(toQString(form::texts::kText1Names[box]));
            if (box < 2)
                edit->setAccessibleDescription(toQString(form::texts::kRequired));
            Text1[std::size_t(box++)] = edit;
            w = edit;
            break;
        }
        case Kind::Label: {
            auto *label = new QLabel(caption, this);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            label->setWordWrap(true);
            if (d.red) {
                QPalette p = label->palette();
                p.setColor(QPalette::WindowText, toQColor(form::kRed));
                label->setPalette(p);
            }
            w = label;
            break;
        }
        case Kind::Button:
            w = new CaptionButton(caption, this);
            break;
        }
        w->setObjectName(QString::fromLatin1(d.name.data(), qsizetype(d.name.size())));
        w->setGeometry(twips::toPixelRect(d.place));
        if (d.font != form::kForm1Font)
            w->setFont(fonts::font(d.font));
        if (d.kind != Kind::TextBox)
            w->setAccessibleName(toQString(form::texts::accessibleName(d.caption)));
        if (w->focusPolicy() != Qt::NoFocus) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
        m_controls[std::size_t(d.id)] = w;
    }
    // The asterisks mark the two boxes that must be filled.
    for (form::Control c : {form::Control::Label6, form::Control::Label7})
        m_controls[std::size_t(c)]->setAccessibleName(toQString(form::texts::kRequired));
    Text1[0]->setFocus();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(form::kTimer1IntervalMs);

    auto button = [this](form::Control c) {
        return static_cast<QPushButton *>(m_controls[std::size_t(c)]);
    };
    connect(button(form::Control::Command1), &QPushButton::clicked, this,
            [this] { m_form.Command1_Click(); });
    connect(button(form::Control::Command2), &QPushButton::clicked, this,
            [this] { m_form.Command2_Click(); });
    connect(button(form::Control::Command3), &QPushButton::clicked, this,
            [this] { m_form.Command3_Click(); });
    connect(button(form::Control::Command4), &QPushButton::clicked, this,
            [this] { m_form.Command4_Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { m_form.Timer1_Timer(); });
}

std::u16string Form1::text(int index)
{
    return toUtf16(Text1[std::size_t(index)]->text());
}

void Form1::setText(int index, std::u16string_view text)
{
    Text1[std::size_t(index)]->setText(toQString(text));
}

void Form1::setShown(form::Control control, bool shown)
{
    m_controls[std::size_t(control)]->setVisible(shown);
}

void Form1::messageBox(std::u16string_view caption, std::u16string_view prompt)
{
    showMessage(this, caption, prompt,
                prompt == form::texts::kOutOfMemory ? QStringLiteral("LookupFailedBox")
                                                    : QStringLiteral("NotFoundBox"));
}

void Form1::setBusy(bool busy)
{
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        // The key derivation blocks the event loop: show the cursor first.
        windowsystem::flush();
    } else {
        QGuiApplication::restoreOverrideCursor();
    }
}

void Form1::endProgram()
{
    // At once, every window with it, and no further tick.
    Timer1->stop();
    for (QWidget *w : QApplication::topLevelWidgets())
        w->hide();
    QCoreApplication::exit(0);
}

form::Form2View *Form1::existingForm2()
{
    return m_form2 && !m_form2->isClosed() ? m_form2.data() : nullptr;
}

form::Form2View &Form1::createForm2()
{
    m_form2 = new Form2(toQString(m_form.buildTexts().contactPhone));
    return *m_form2;
}

void Form1::closeEvent(QCloseEvent *event)
{
    event->accept();
    m_form.Unload();
}

} // namespace app
