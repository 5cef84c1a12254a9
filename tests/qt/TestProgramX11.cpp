// The program file itself, the stock program with the sample roster stamped
// into it (at the test strength, so that a lookup is quick), run on a real X
// server with openbox and driven from outside with xdotool as a candidate
// would at the keyboard: two found records, a wrong pair and its message
// box, the instructions panel leaving the keyboard to the window, and the
// ways out. What happened is read off the screen and the window manager,
// never from inside the program.
#include "tests/support/DesignQt.h"
#include "tests/support/X11Tools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTest>

#include <xcb/xcb.h>

#include <cstring>

using namespace x11tools;

namespace {

namespace design = testsupport::design;

const QString kCaption = design::qs(design::kForm1Caption);
const QString kAppTitle = QStringLiteral(SQ_APP_TITLE);
const QString kPanelCaption = design::qs(design::kForm2Caption);

// Places in the client area, in pixels.
QRect place(int control)
{
    return design::pixels(design::kControls[std::size_t(control)].place);
}
const QRect kHeading = place(design::kLabel5);
const QRect kText1Id = place(design::kText1);
const QRect kText1Ticket = place(design::kText1 + 1);
const QRect kText1Score = place(design::kText1 + 3);
const QRect kCommand4 = place(design::kCommand4);
// The name box, only above "确    定", which overlaps it in the entry state.
QRect nameRow()
{
    QRect row = place(design::kText1 + 2);
    row.setBottom(place(design::kCommand3).top() - 1);
    return row;
}
const QRect kNameRow = nameRow();

// A loaded machine running many of these at once is slow; nothing waits
// this long unless something is wrong.
constexpr int kStartTimeoutMs = 60000;
constexpr int kLookupTimeoutMs = 30000;
// A message box would come within this time of a lookup; none may.
constexpr int kNoBoxWatchMs = 3000;
constexpr int kExitTimeoutMs = 2000;
// A window manager activates a clicked or newly mapped window at once; a
// panel that took the keyboard would have it well within this.
constexpr int kFocusWatchMs = 500;

struct Pair
{
    QString id;
    QString ticket;
};

bool xdotool(const QStringList &args)
{
    return runTool(QStringLiteral("xdotool"), args).has_value();
}

quint64 activeWindow()
{
    const QList<quint64> ids = windowList(0, "_NET_ACTIVE_WINDOW");
    return ids.isEmpty() ? 0 : ids.first();
}

// Where the X server sends the keys.
quint64 inputFocus()
{
    const auto out = runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")});
    return out ? out->trimmed().toULongLong() : 0;
}

// The windows openbox manages for a process, in its client list.
QList<quint64> windowsOf(qint64 pid)
{
    QList<quint64> own;
    for (quint64 id : windowList(0, "_NET_CLIENT_LIST"))
        if (xpropItems(id, "_NET_WM_PID").value_or(QStringList()) ==
            QStringList{QString::number(pid)})
            own << id;
    return own;
}

// Asks the window manager to close a window, as a taskbar or pager does.
bool requestClose(quint64 window)
{
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    bool sent = false;
    if (!xcb_connection_has_error(c)) {
        const char name[] = "_NET_CLOSE_WINDOW";
        auto *atom = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        if (atom) {
            xcb_client_message_event_t event;
            std::memset(&event, 0, sizeof(event));
            event.response_type = XCB_CLIENT_MESSAGE;
            event.format = 32;
            event.window = xcb_window_t(window);
            event.type = atom->atom;
            event.data.data32[0] = XCB_CURRENT_TIME;
            event.data.data32[1] = 2; // source: a pager
            const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
            xcb_send_event(c, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY |
                               XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char *>(&event));
            // A round trip: the request has reached the server.
            std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
            std::free(atom);
            sent = true;
        }
    }
    xcb_disconnect(c);
    return sent;
}

} // namespace

class TestProgramX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void foundRecord_data();
    void foundRecord();
    void wrongPairShowsMessageBox();
    void closingTheWindowEndsTheProgram_data();
    void closingTheWindowEndsTheProgram();
    void exitButtonEndsTheProgram();
    void panelLeavesTheKeyboardToTheWindow();

private:
    // Helpers check as they go; callers stop once one has failed.
    void start();
    QImage grabClient(const QRect &place) const
    {
        return grabScreen(place.translated(m_clientOrigin));
    }
    // Types both numbers, Tab to "确    定", Space; then watches until the
    // result shows (and no box came) or a message box appears.
    void queryFound(const Pair &pair);
    // Watches until the result shows (and no box came) or a window appears.
    void expectResult(const QImage &emptyRow);
    // The program's managed windows but the main window and the panel.
    QList<quint64> otherWindows() const;
    bool clickAt(quint64 window, QPoint at);
    // The window manager's active window and the X input focus stay the
    // main window's a while.
    bool keyboardStaysWithTheWindow();
    bool waitForFocus(quint64 window);
    bool endsWithinTimeout(int timeoutMs);

    Pair m_first;
    Pair m_last;
    std::unique_ptr<QProcess> m_program;
    quint64 m_window = 0;
    quint64 m_panel = 0;
    QPoint m_clientOrigin;
};

void TestProgramX11::initTestCase()
{
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    QVERIFY2(qgetenv("RUN_X11_WM") == "openbox", "run this through tests/run-x11.sh, with openbox");
    QVERIFY2(runTool(QStringLiteral("xdotool"), {"version"}), "xdotool is missing");
    QVERIFY2(rootSize().isValid(), "xwininfo is missing");

    // The first and the last record of the roster stamped into the program.
    QFile csv(QStringLiteral(SQ_ROSTER_CSV));
    QVERIFY2(csv.open(QIODevice::ReadOnly), SQ_ROSTER_CSV);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(csv.readAll());
    if (utf8.hasError())
        QSKIP("the roster is not UTF-8; this test reads the sample roster");
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r?\n")));
    lines.removeAll(QString());
    QVERIFY(lines.size() >= 3);
    const QStringList header = lines.first().split(u',');
    const qsizetype idColumn = header.indexOf(QStringLiteral("身份证号"));
    const qsizetype ticketColumn = header.indexOf(QStringLiteral("准考证号"));
    QVERIFY2(idColumn >= 0 && ticketColumn >= 0, qPrintable(lines.first()));
    const auto pairOf = [&](const QString &line) {
        const QStringList fields = line.split(u',');
        return Pair{fields.value(idColumn).trimmed(), fields.value(ticketColumn).trimmed()};
    };
    m_first = pairOf(lines.at(1));
    m_last = pairOf(lines.last());
    for (const Pair &p : {m_first, m_last})
        QVERIFY2(!p.id.isEmpty() && !p.ticket.isEmpty(), "a record without numbers");
    QVERIFY(m_first.ticket != m_last.ticket);

    // The pointer stays off the window: no hover look in what is compared.
    QVERIFY(xdotool({"mousemove", "0", "0"}));
}

void TestProgramX11::cleanup()
{
    if (QTest::currentTestFailed()) {
        const QString dir = QStringLiteral(SQ_BINARY_DIR "/screenshots");
        QDir().mkpath(dir);
        QString name = QString::fromLatin1(QTest::currentTestFunction());
        if (const char *row = QTest::currentDataTag())
            name += u'-' + QString::fromUtf8(row);
        name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("-"));
        grabScreen().save(dir + QStringLiteral("/program-failed-") + name + QStringLiteral(".png"));
    }
    if (m_program && m_program->state() != QProcess::NotRunning) {
        m_program->kill();
        m_program->waitForFinished(10000);
    }
    m_program.reset();
    m_window = 0;
    m_panel = 0;
}

// Starts the program and waits until its window is managed, painted and
// has the keyboard.
void TestProgramX11::start()
{
    m_program = std::make_unique<QProcess>();
    m_program->setProgram(QStringLiteral(SQ_SCORE_QUERY));
    m_program->setProcessChannelMode(QProcess::ForwardedChannels);
    m_program->start();
    QVERIFY2(m_program->waitForStarted(kStartTimeoutMs), SQ_SCORE_QUERY);
    const qint64 pid = m_program->processId();

    QTRY_VERIFY_WITH_TIMEOUT(windowsOf(pid).size() == 1, kStartTimeoutMs);
    m_window = windowsOf(pid).first();
    QCOMPARE(xpropText(m_window, "WM_NAME").value_or(QString()), kCaption);
    QTRY_VERIFY_WITH_TIMEOUT(frameWindow(m_window).has_value(), kStartTimeoutMs);
    const auto client = xRect(m_window);
    QVERIFY(client);
    m_clientOrigin = client->topLeft();
    QTRY_VERIFY_WITH_TIMEOUT(redPixels(grabClient(kHeading)) >= 200, kStartTimeoutMs);
    QVERIFY(waitForFocus(m_window));
}

// Openbox focuses a new window by itself; asking covers a busy moment.
bool TestProgramX11::waitForFocus(quint64 window)
{
    QElapsedTimer timer;
    timer.start();
    bool asked = false;
    while (timer.elapsed() < kStartTimeoutMs) {
        if (activeWindow() == window)
            return true;
        if (!asked && timer.elapsed() > 2000)
            asked = xdotool({"windowactivate", hexId(window)});
        QTest::qWait(50);
    }
    return false;
}

bool TestProgramX11::endsWithinTimeout(int timeoutMs)
{
    return m_program->waitForFinished(timeoutMs) && m_program->exitStatus() == QProcess::NormalExit;
}

void TestProgramX11::queryFound(const Pair &pair)
{
    const QImage emptyRow = grabClient(kNameRow);
    QVERIFY(xdotool({"type", "--delay", "20", "--", pair.id}));
    QVERIFY(xdotool({"key", "Tab"}));
    QVERIFY(xdotool({"type", "--delay", "20", "--", pair.ticket}));
    QVERIFY(xdotool({"key", "Tab", "space"}));
    expectResult(emptyRow);
}

void TestProgramX11::expectResult(const QImage &emptyRow)
{
    QElapsedTimer timer;
    timer.start();
    bool shown = false;
    QList<quint64> others;
    while (timer.elapsed() < kLookupTimeoutMs) {
        others = otherWindows();
        if (!others.isEmpty() || m_program->state() != QProcess::Running)
            break;
        shown = shown || differingPixels(grabClient(kNameRow), emptyRow) >= 200;
        if (shown && timer.elapsed() >= kNoBoxWatchMs)
            break;
        QTest::qWait(50);
    }
    QVERIFY2(others.isEmpty(),
             "a window appeared: " +
                 xpropText(others.value(0), "WM_NAME").value_or(QString()).toUtf8());
    QCOMPARE(m_program->state(), QProcess::Running);
    QVERIFY2(shown, "the name row did not change");
}

QList<quint64> TestProgramX11::otherWindows() const
{
    QList<quint64> others = windowsOf(m_program->processId());
    others.removeAll(m_window);
    others.removeAll(m_panel);
    return others;
}

bool TestProgramX11::clickAt(quint64 window, QPoint at)
{
    return xdotool({"mousemove", "--window", hexId(window), QString::number(at.x()),
                    QString::number(at.y()), "click", "1", "mousemove", "0", "0"});
}

bool TestProgramX11::keyboardStaysWithTheWindow()
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < kFocusWatchMs) {
        if (activeWindow() != m_window || inputFocus() != m_window)
            return false;
        QTest::qWait(50);
    }
    return true;
}

void TestProgramX11::foundRecord_data()
{
    QTest::addColumn<bool>("last");
    QTest::newRow("record 1") << false;
    QTest::newRow("record 1277, the last") << true;
}

void TestProgramX11::foundRecord()
{
    QFETCH(bool, last);
    start();
    if (QTest::currentTestFailed())
        return;
    queryFound(last ? m_last : m_first);
}

void TestProgramX11::wrongPairShowsMessageBox()
{
    start();
    if (QTest::currentTestFailed())
        return;
    const QImage emptyBox = grabClient(kText1Ticket);
    const QImage emptyRow = grabClient(kNameRow);
    // Each number belongs to a record, but not to the same one.
    QVERIFY(xdotool({"type", "--delay", "20", "--", m_first.id}));
    QVERIFY(xdotool({"key", "Tab"}));
    QVERIFY(xdotool({"type", "--delay", "20", "--", m_last.ticket}));
    QVERIFY(xdotool({"key", "Tab", "space"}));

    const qint64 pid = m_program->processId();
    const auto boxes = [&] {
        QList<quint64> others = windowsOf(pid);
        others.removeAll(m_window);
        return others;
    };
    QTRY_VERIFY_WITH_TIMEOUT(boxes().size() == 1, kLookupTimeoutMs);
    const quint64 box = boxes().first();
    QCOMPARE(xpropText(box, "WM_NAME").value_or(QString()), kAppTitle);
    QCOMPARE(xpropText(box, "_NET_WM_NAME").value_or(QString()), kAppTitle);
    QCOMPARE(windowList(box, "WM_TRANSIENT_FOR"), QList<quint64>{m_window});

    QVERIFY(waitForFocus(box));
    QVERIFY(xdotool({"key", "Return"}));
    QTRY_VERIFY_WITH_TIMEOUT(boxes().isEmpty(), kLookupTimeoutMs);
    QCOMPARE(m_program->state(), QProcess::Running);
    QCOMPARE(windowsOf(pid), QList<quint64>{m_window});
    // Both numbers are gone and no result came: the boxes look as the empty
    // ticket box did before typing (the focus is on the button: no caret).
    QTRY_COMPARE_WITH_TIMEOUT(differingPixels(grabClient(kText1Ticket), emptyBox), 0, 10000);
    QCOMPARE(differingPixels(grabClient(kText1Id), emptyBox), 0);
    QCOMPARE(differingPixels(grabClient(kNameRow), emptyRow), 0);
}

void TestProgramX11::closingTheWindowEndsTheProgram_data()
{
    QTest::addColumn<bool>("keyboard");
    QTest::newRow("alt+F4, openbox's Close") << true;
    QTest::newRow("_NET_CLOSE_WINDOW, as a taskbar asks") << false;
}

void TestProgramX11::closingTheWindowEndsTheProgram()
{
    QFETCH(bool, keyboard);
    start();
    if (QTest::currentTestFailed())
        return;
    QVERIFY(keyboard ? xdotool({"key", "alt+F4"}) : requestClose(m_window));
    QVERIFY2(endsWithinTimeout(kExitTimeoutMs), "still running after 2 s");
    QCOMPARE(m_program->exitCode(), 0);
}

void TestProgramX11::exitButtonEndsTheProgram()
{
    start();
    if (QTest::currentTestFailed())
        return;
    queryFound(m_first);
    if (QTest::currentTestFailed())
        return;
    // From the score box, the tab order goes 继续查询, then 退    出.
    QVERIFY(clickAt(m_window, kText1Score.center()));
    QVERIFY(xdotool({"key", "Tab", "Tab", "space"}));
    QVERIFY2(endsWithinTimeout(kExitTimeoutMs), "still running after 2 s");
    QCOMPARE(m_program->exitCode(), 0);
}

void TestProgramX11::panelLeavesTheKeyboardToTheWindow()
{
    start();
    if (QTest::currentTestFailed())
        return;
    const QImage emptyRow = grabClient(kNameRow);
    const auto panelShown = [&] {
        const QList<quint64> others = otherWindows();
        if (others.size() == 1 && !m_panel &&
            xpropText(others.first(), "WM_NAME").value_or(QString()) == kPanelCaption)
            m_panel = others.first();
        return m_panel && windowsOf(m_program->processId()).contains(m_panel);
    };

    // The click leaves the focus on 软件使用说明, as a click on a button does.
    QVERIFY(clickAt(m_window, kCommand4.center()));
    QTRY_VERIFY_WITH_TIMEOUT(panelShown(), kLookupTimeoutMs);
    QVERIFY2(keyboardStaysWithTheWindow(), "the shown panel took the keyboard");
    // So Space presses it again: hidden, and shown once more.
    QVERIFY(xdotool({"key", "space"}));
    QTRY_VERIFY_WITH_TIMEOUT(!panelShown(), kLookupTimeoutMs);
    QVERIFY(xdotool({"key", "space"}));
    QTRY_VERIFY_WITH_TIMEOUT(panelShown(), kLookupTimeoutMs);
    QVERIFY2(keyboardStaysWithTheWindow(), "the panel shown again took the keyboard");

    // Tab goes round to the ID box; a click on the panel between two halves
    // of the number loses no key of it.
    QVERIFY(xdotool({"key", "Tab"}));
    const qsizetype half = m_first.id.size() / 2;
    QVERIFY(xdotool({"type", "--delay", "20", "--", m_first.id.left(half)}));
    const auto panelRect = xRect(m_panel);
    QVERIFY(panelRect);
    QVERIFY(clickAt(m_panel, QPoint(panelRect->width() / 2, panelRect->height() / 2)));
    QVERIFY2(keyboardStaysWithTheWindow(), "a click on the panel took the keyboard");
    QVERIFY(panelShown());
    QVERIFY(xdotool({"type", "--delay", "20", "--", m_first.id.mid(half)}));
    QVERIFY(xdotool({"key", "Tab"}));
    QVERIFY(xdotool({"type", "--delay", "20", "--", m_first.ticket}));
    QVERIFY(xdotool({"key", "Tab", "space"}));
    expectResult(emptyRow);
}

QTEST_MAIN(TestProgramX11)
#include "TestProgramX11.moc"
