// Form1's and Form2's handlers against a view that only records: each row
// runs one handler after a few others and compares the exact, ordered list of
// operations on the window with a list written from the design.
#include "app/form/Form1.h"
#include "tests/support/DesignQt.h"

#include <QStringList>
#include <QTest>

#include <memory>
#include <utility>

namespace fixtures {
// The entries of this roster decide which typed pairs the lookup rows below find.
const roster::SealedRoster &smallRoster();
}

using namespace form;
// The design as the tests know it, apart from app/form's own tables.
namespace oracle = testsupport::design;

namespace {

// The length is passed along, so the view need not end in a zero.
QString str(std::u16string_view s)
{
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// Twelve significant digits in the short form: 5040.0 becomes "5040" and 2632.5 stays "2632.5", so
// whole twips compare without a decimal point and a lost half twip shows.
QString num(double v)
{
    return QString::number(v, 'g', 12);
}

QString controlName(Control c)
{
    return QString::fromLatin1(design(c).name.data(), qsizetype(design(c).name.size()));
}

// Nothing is kept until `recording` is set, so a test can bring the form into some state first and
// then see the operations of one handler alone.
struct Log
{
    QStringList ops;
    bool recording = false;
    void add(const QString &op)
    {
        if (recording)
            ops << op;
    }
};

// Logs every read and write of a window's geometry, each name after the
// window's prefix ("" for Form1, "Form2." for the panel).
class RecordingGeometry : public WindowGeometry
{
public:
    // Keeps a reference to the log, which must therefore outlive this object.
    RecordingGeometry(Log &log, QString prefix)
        : m_log(log)
        , m_prefix(std::move(prefix))
    {}

    // Public, so that a test can set the starting geometry directly and leave no entry in the log.
    double m_left = 0, m_top = 0, m_width = 0, m_height = 0;
    double m_screenWidth = 0, m_screenHeight = 0;

    double left() override { return get("left", m_left); }
    double top() override { return get("top", m_top); }
    double width() override { return get("width", m_width); }
    double height() override { return get("height", m_height); }
    // Each setter stores what it logs, so later reads see the handler's own writes: the left of
    // 5040 that Load sets is what Timer1 reads to get 5040 + 9120 = 14160.
    void setLeft(double v) override { m_left = set("setLeft", v); }
    void setTop(double v) override { m_top = set("setTop", v); }
    void setWidth(double v) override { m_width = set("setWidth", v); }
    void setHeight(double v) override { m_height = set("setHeight", v); }
    double screenWidth() override { return get("screenWidth", m_screenWidth); }
    double screenHeight() override { return get("screenHeight", m_screenHeight); }

private:
    double get(const char *what, double v)
    {
        m_log.add(m_prefix + QString::fromLatin1(what));
        return v;
    }
    double set(const char *what, double v)
    {
        m_log.add(m_prefix + QString::fromLatin1(what) + u' ' + num(v));
        return v;
    }

    Log &m_log;
    QString m_prefix;
};

// The panel starts unshown with a geometry of zeros, so whatever size and place the log shows for
// it came from the handlers.
class RecordingPanel : public Form2View
{
public:
    explicit RecordingPanel(Log &log)
        : m_log(log)
        , m_geometry(log, QStringLiteral("Form2."))
    {}
    bool isShown() override
    {
        m_log.add(QStringLiteral("Form2.isShown"));
        return m_shown;
    }
    void show() override { m_shown = true, m_log.add(QStringLiteral("Form2.show")); }
    void hide() override { m_shown = false, m_log.add(QStringLiteral("Form2.hide")); }
    WindowGeometry &windowGeometry() override { return m_geometry; }

    // Set by the step closePanel. The object stays alive, but existingForm2 stops handing it out
    // until createForm2 replaces it.
    bool m_closed = false;

private:
    Log &m_log;
    RecordingGeometry m_geometry;
    bool m_shown = false;
};

class RecordingView : public Form1View
{
public:
    // Sizes in twips, chosen so that centring gives whole numbers: (19200 - 9120) / 2 = 5040 and
    // (10800 - 5550) / 2 = 2625. They are assigned directly and so not logged.
    RecordingView()
    {
        geometry.m_width = 9120;
        geometry.m_height = 5550;
        geometry.m_screenWidth = 19200;
        geometry.m_screenHeight = 10800;
    }

    // Must stand before `geometry`: members are initialised in the order they are declared, and
    // geometry takes a reference to the log.
    Log log;
    RecordingGeometry geometry{log, QString()};
    // The contents of Text1(0) to Text1(3). Handlers read back what they or a "type" step put
    // here.
    std::u16string texts[4];
    std::unique_ptr<RecordingPanel> panel;

    std::u16string text(int i) override
    {
        log.add(QStringLiteral("text %1").arg(i));
        return texts[i];
    }
    void setText(int i, std::u16string_view t) override
    {
        log.add(QStringLiteral("setText %1 \"%2\"").arg(i).arg(str(t)));
        texts[i] = t;
    }
    void setShown(Control c, bool shown) override
    {
        log.add((shown ? QStringLiteral("show ") : QStringLiteral("hide ")) + controlName(c));
    }
    WindowGeometry &windowGeometry() override { return geometry; }
    void messageBox(std::u16string_view caption, std::u16string_view prompt) override
    {
        log.add(QStringLiteral("messageBox %1|%2").arg(str(caption), str(prompt)));
    }
    void setBusy(bool busy) override
    {
        log.add(busy ? QStringLiteral("busy on") : QStringLiteral("busy off"));
    }
    void endProgram() override { log.add(QStringLiteral("endProgram")); }
    // Logs the question whatever the answer, and gives null both before the first createForm2 and
    // after the panel was closed.
    Form2View *existingForm2() override
    {
        log.add(QStringLiteral("existingForm2"));
        return panel && !panel->m_closed ? panel.get() : nullptr;
    }
    // A new panel each time, which destroys the one before; a reference to the old panel must not
    // be used after this call.
    Form2View &createForm2() override
    {
        log.add(QStringLiteral("createForm2"));
        panel = std::make_unique<RecordingPanel>(log);
        return *panel;
    }
};

const std::u16string kTitle = u"测试成绩查询";
const QString kTitleQ = str(kTitle);

// Runs one step by its name. "type A|B" fills the first two boxes directly, without a log entry,
// and a missing part counts as empty. closePanel needs an earlier Timer1 or Command4 that made the
// panel. QFAIL leaves only this function, but the row is still marked as failed.
void run(Form1 &form, RecordingView &view, const QString &step)
{
    if (step == QLatin1String("Load"))
        form.Load();
    else if (step == QLatin1String("Command1"))
        form.Command1_Click();
    else if (step == QLatin1String("Command2"))
        form.Command2_Click();
    else if (step == QLatin1String("Command3"))
        form.Command3_Click();
    else if (step == QLatin1String("Command4"))
        form.Command4_Click();
    else if (step == QLatin1String("Timer1"))
        form.Timer1_Timer();
    else if (step == QLatin1String("Unload"))
        form.Unload();
    else if (step == QLatin1String("closePanel"))
        view.panel->m_closed = true;
    else if (step.startsWith(QLatin1String("type ")))
        for (int i = 0; i < 2; ++i)
            view.texts[i] = step.mid(5).split(u'|').value(i).toStdU16String();
    else
        QFAIL(qPrintable(QStringLiteral("unknown step ") + step));
}

// The entry state as Load and Command1 leave it.
const QStringList kHideResultRows = {
    QStringLiteral("hide Text1(2)"), QStringLiteral("hide Text1(3)"),
    QStringLiteral("hide Label3"),   QStringLiteral("hide Label4"),
    QStringLiteral("hide Command1"), QStringLiteral("hide Command2"),
};
// Emptying a box is logged even when it was empty already, so all four entries appear whatever was
// typed.
const QStringList kEmptyAll = {
    QStringLiteral("setText 0 \"\""),
    QStringLiteral("setText 1 \"\""),
    QStringLiteral("setText 2 \"\""),
    QStringLiteral("setText 3 \"\""),
};

// The operations of a lookup that finds its entry. Both inputs are read while the busy state is
// on, and it is switched off before any control changes. The score is written and then read back
// from its box, since that is where the handler looks for the absent marker.
QStringList found(const QString &name, const QString &score, bool absent = false)
{
    QStringList ops = {
        QStringLiteral("busy on"),       QStringLiteral("text 0"),
        QStringLiteral("text 1"),        QStringLiteral("busy off"),
        QStringLiteral("hide Command3"), QStringLiteral("show Command2"),
        QStringLiteral("show Command1"), QStringLiteral("setText 2 \"%1\"").arg(name),
        QStringLiteral("show Text1(2)"), QStringLiteral("setText 3 \"%1\"").arg(score),
        QStringLiteral("text 3")};
    // With the marker in the box a second write replaces it, before the box is shown, so the
    // candidate never sees the marker itself.
    if (absent)
        ops << QStringLiteral("setText 3 \"%1\"").arg(oracle::qs(oracle::kAbsentShownAs));
    ops << QStringLiteral("show Text1(3)") << QStringLiteral("show Label3")
        << QStringLiteral("show Label4");
    return ops;
}

// Form2's Load on a Form1 of 9120 x 5550 twips at (left, top).
QStringList panelLoad(const QString &left, const QString &top)
{
    // The panel is hidden first and takes Form1's height and half its width, 9120 / 2 = 4560. Its
    // left is Form1's left plus width, which is why the width is read a second time. The sizes are
    // fixed in these strings, so this list fits only a Form1 of the default size.
    return {QStringLiteral("Form2.hide"),
            QStringLiteral("height"),
            QStringLiteral("Form2.setHeight 5550"),
            QStringLiteral("width"),
            QStringLiteral("Form2.setWidth 4560"),
            QStringLiteral("width"),
            QStringLiteral("left"),
            QStringLiteral("Form2.setLeft ") + left,
            QStringLiteral("top"),
            QStringLiteral("Form2.setTop ") + top};
}

} // namespace

class TestFormHandlers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls a function ending in _data first and then runs the function of the same name
    // once for each row it made.
    void handlers_data();
    void handlers();
    void geometryIsHandedOnUnrounded_data();
    void geometryIsHandedOnUnrounded();
    void instructionsText();
    void everyControlIsDesignedOnce();
};

void TestFormHandlers::handlers_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QString>("handler");
    QTest::addColumn<QStringList>("expected");

    // Each coordinate is set from the window's size and the screen's, read in that order; the
    // boxes are emptied before the result rows are hidden.
    QTest::newRow("Load: centre, empty the boxes, entry state")
        << QStringList() << "Load"
        << (QStringList{"width", "screenWidth", "setLeft 5040", "height", "screenHeight",
                        "setTop 2625"} +
            kEmptyAll + kHideResultRows);

    // The lookup's cases are the core's (tests/roster/TestLookup.cpp); the
    // handler's own steps show with a hit, a miss and the absent marker.
    QTest::newRow("Command3: found") << QStringList{"Load", "type 340822199001010018|24030100101"}
                                     << "Command3" << found("张伟", "85.5");
    QTest::newRow("Command3: the absent marker shown as 0")
        << QStringList{"Load", "type 340881200002290010|24030100104"} << "Command3"
        << found("王芳", oracle::qs(oracle::kAbsentMarker), true);
    // The same ID number as in the row that is found, with another last digit in the second box.
    // No control is shown or hidden, so the form stays in its entry state, ready for the next try.
    QTest::newRow("Command3: not found, then both entries emptied")
        << QStringList{"Load", "type 340822199001010018|24030100102"} << "Command3"
        << QStringList{
               "busy on",
               "text 0",
               "text 1",
               "busy off",
               QStringLiteral("messageBox %1|%2").arg(kTitleQ, oracle::qs(oracle::kNotFoundPrompt)),
               "setText 0 \"\"",
               "setText 1 \"\""};

    // Command3 comes back last, after the result rows and the two other buttons are hidden.
    QTest::newRow("Command1: all four emptied, back to the entry state")
        << QStringList{"Load", "type 340822199001010018|24030100101", "Command3"} << "Command1"
        << (kEmptyAll + kHideResultRows + QStringList{"show Command3"});
    QTest::newRow("Command2 ends the program")
        << QStringList{"Load", "type 340822199001010018|24030100101", "Command3"} << "Command2"
        << QStringList{"endProgram"};
    QTest::newRow("closing ends the program")
        << QStringList{"Load"} << "Unload" << QStringList{"endProgram"};

    // The panel's Load docks it and the tick then docks it once more, so the same place is set
    // twice in one tick.
    QTest::newRow("Timer1, first tick: the panel is created hidden and docked, then docked again")
        << QStringList{"Load"} << "Timer1"
        << (QStringList{"existingForm2", "createForm2"} + panelLoad("14160", "2625") +
            QStringList{"width", "left", "Form2.setLeft 14160", "top", "Form2.setTop 2625"});
    QTest::newRow("Timer1, later tick: left then top, nothing else")
        << QStringList{"Load", "Timer1"} << "Timer1"
        << QStringList{"existingForm2",       "width", "left",
                       "Form2.setLeft 14160", "top",   "Form2.setTop 2625"};
    // Only the panel's own Load docks it here. That Load also hides it, so isShown answers no and
    // the click shows it.
    QTest::newRow("Command4 before any tick: created, loaded, then shown")
        << QStringList{"Load"} << "Command4"
        << (QStringList{"existingForm2", "createForm2"} + panelLoad("14160", "2625") +
            QStringList{"Form2.isShown", "Form2.show"});
    QTest::newRow("Command4 on a shown panel hides it")
        << QStringList{"Load", "Timer1", "Command4"} << "Command4"
        << QStringList{"existingForm2", "Form2.isShown", "Form2.hide"};
    QTest::newRow("Command4 on a hidden panel shows it")
        << QStringList{"Load", "Timer1", "Command4", "Command4"} << "Command4"
        << QStringList{"existingForm2", "Form2.isShown", "Form2.show"};
    // The closed panel is not reused: the new one is created, hidden and sized as on the first
    // tick, though the old one had been shown.
    QTest::newRow("Timer1 after the window system closed the panel: Load runs anew")
        << QStringList{"Load", "Timer1", "Command4", "closePanel"} << "Timer1"
        << (QStringList{"existingForm2", "createForm2"} + panelLoad("14160", "2625") +
            QStringList{"width", "left", "Form2.setLeft 14160", "top", "Form2.setTop 2625"});
}

// The steps in `before` run unrecorded, then the handler runs with the log on. The whole list is
// compared, so an extra read, a missing write or another order fails the row.
void TestFormHandlers::handlers()
{
    QFETCH(QStringList, before);
    QFETCH(QString, handler);
    QFETCH(QStringList, expected);

    RecordingView view;
    Form1 form(view, fixtures::smallRoster(), {kTitle, u"0551-1234567"});
    for (const QString &step : before)
        run(form, view, step);
    view.log.recording = true;
    run(form, view, handler);
    QCOMPARE(view.log.ops, expected);
}

// The expected numbers are strings because they are compared with log entries, in the form num()
// gives them.
void TestFormHandlers::geometryIsHandedOnUnrounded_data()
{
    QTest::addColumn<double>("screenWidth");
    QTest::addColumn<double>("screenHeight");
    QTest::addColumn<double>("width");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("top");
    QTest::addColumn<QString>("panelLeft");
    QTest::addColumn<QString>("panelWidth");

    QTest::newRow("even differences") << 19200.0 << 10800.0 << 9120.0 << "5040"
                                      << "2625"
                                      << "14160"
                                      << "4560";
    // Centring gives (10815 - 5550) / 2 = 2632.5 and half the width is 9135 / 2 = 4567.5; the
    // panel stands at 5040 + 9135 = 14175. Rounding at any of these steps would change the text.
    QTest::newRow("odd differences: half a twip") << 19215.0 << 10815.0 << 9135.0 << "5040"
                                                  << "2632.5"
                                                  << "14175"
                                                  << "4567.5";
    // Left is (6000 - 9135) / 2 = -1567.5 and top (4000 - 5550) / 2 = -775, so the panel stands at
    // -1567.5 + 9135 = 7567.5.
    QTest::newRow("screen narrower and lower than the window: negative, not clamped")
        << 6000.0 << 4000.0 << 9135.0 << "-1567.5"
        << "-775"
        << "7567.5"
        << "4567.5";
}

void TestFormHandlers::geometryIsHandedOnUnrounded()
{
    QFETCH(double, screenWidth);
    QFETCH(double, screenHeight);
    QFETCH(double, width);
    QFETCH(QString, left);
    QFETCH(QString, top);
    QFETCH(QString, panelLeft);
    QFETCH(QString, panelWidth);

    RecordingView view;
    view.geometry.m_screenWidth = screenWidth;
    view.geometry.m_screenHeight = screenHeight;
    view.geometry.m_width = width;
    Form1 form(view, fixtures::smallRoster(), {kTitle, u"0551-1234567"});
    // Switched on before Load, unlike in handlers(), because Load's own centring is checked here
    // as well.
    view.log.recording = true;
    form.Load();
    form.Timer1_Timer();
    const QStringList &ops = view.log.ops;
    QVERIFY(ops.contains(QStringLiteral("setLeft ") + left));
    QVERIFY(ops.contains(QStringLiteral("setTop ") + top));
    QVERIFY(ops.contains(QStringLiteral("Form2.setWidth ") + panelWidth));
    QVERIFY(ops.contains(QStringLiteral("Form2.setHeight 5550")));
    // Twice, once from the panel's Load and once from the tick that created it; both must hand on
    // the same unrounded value.
    QCOMPARE(ops.count(QStringLiteral("Form2.setLeft ") + panelLeft), 2);
    QCOMPARE(ops.count(QStringLiteral("Form2.setTop ") + top), 2);
}

// Compares the program's wording with the copy the tests keep, so a change to either alone fails.
void TestFormHandlers::instructionsText()
{
    QCOMPARE(str(texts::instructions(u"0551-1234567")),
             oracle::qs(oracle::instructions(u"0551-1234567")));
    QCOMPARE(str(texts::kHeading), oracle::qs(oracle::kControls[oracle::kLabel5].caption));
}

void TestFormHandlers::everyControlIsDesignedOnce()
{
    // The table is indexed by Control: a row out of place would give one
    // control another's caption or place.
    for (int i = 0; i < kControlCount; ++i)
        QCOMPARE(int(kForm1Controls[std::size_t(i)].id), i);
    QVERIFY(design(text1(3)).name == "Text1(3)");
    // The right edge of Command4 lies 45 past the client width. This pins that overhang, so a
    // layout change that tidies it away fails.
    QCOMPARE(design(Control::Command4).place.left + design(Control::Command4).place.width,
             kForm1ClientWidth + 45);
}

// Runs without a GUI application, so no display is needed: the view here is only a recorder.
QTEST_GUILESS_MAIN(TestFormHandlers)
#include "TestFormHandlers.moc"
