// Drives score-query.exe from outside, as another Windows program can: it
// starts the program, reads and sets its controls with window messages,
// clicks with posted BM_CLICKs and, where activation matters, with the mouse
// through SendInput, types keys through SendInput, and checks what a
// candidate would see against the form's design. One line per check; the
// exit status is 1 if any failed.
//
//   score-query-driver.exe --facts FILE [--dpi N] [--shots DIR] [--bench N | --quick]
//   score-query-driver.exe --damaged TABLE
//
// FILE (UTF-8, key=value lines, written by the build) names the program
// (exe=), the roster CSV it was built on (roster=), its application title
// (app_title=) and contact phone (contact_phone=): nothing Chinese travels
// on Wine's command line. --dpi is the LogPixels the session set; --shots
// saves the four states' pictures there; --bench times N lookups only;
// --quick runs one miss and one hit only, for a program released elsewhere
// (the release window's test: every record is rostergen verify's to prove).
// --damaged starts each program of TABLE (UTF-8, NAME=EXE lines), whose
// payload is missing or damaged, and checks the one message it shows
// (Damaged.h).
#include "Damaged.h"
#include "Program.h"
#include "ProgramWindows.h"
#include "RosterCsv.h"
#include "tests/win32/drive/Report.h"
#include "tests/win32/drive/ScreenShot.h"
#include "tests/win32/drive/WindowTools.h"

#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

using namespace driver;
using namespace std::chrono_literals;

namespace {

// What one run needs to know. The first four fields come from the facts file and the rest from the
// command line. appTitle and phone are expected values, compared with what the program shows.
struct Options
{
    std::wstring exe;
    std::wstring roster;
    std::wstring appTitle;
    std::wstring phone;
    // The DPI that expected positions and pixel counts are worked out for. Only the full run
    // checks it against the session's real DPI.
    int dpi = 96;
    std::wstring shots;
    // 0 means no benchmark. wmain looks at this before quick, so with both options given the
    // benchmark runs.
    int bench = 0;
    bool quick = false;
};

// Waits that pass at once when all is well; long only for a loaded machine.
constexpr auto kLookupTimeout = 60s;
constexpr auto kStateTimeout = 5s;
// This limit is also what "at once" means in the checks on ending the program: a program still
// running after 2 s fails them.
constexpr auto kExitTimeout = 2s;
// How long the panel may take to follow Form1: a few 50 ms ticks, and some
// room for a busy machine.
constexpr auto kDockTimeout = 2s;

std::string narrow(std::wstring_view s)
{
    return utf8(s);
}

// Fills *o only after the four required keys are known to be there. On failure it returns false
// with the reason in *error and leaves *o as it was.
bool readFacts(const std::wstring &path, Options *o, std::string *error)
{
    const std::optional<std::string> file = readFile(path);
    if (!file) {
        *error = "cannot open the facts file " + narrow(path);
        return false;
    }
    const std::string &bytes = *file;
    std::map<std::string, std::string> facts;
    std::size_t start = 0;
    // Takes one line per pass. A last line without a newline still counts: end becomes the size of
    // the file, and start then lies past it, which ends the loop.
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        std::string line = bytes.substr(start, end - start);
        // Drops the carriage return of a CRLF file, which would otherwise become the last
        // character of a path or title.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only the first '=' splits the line, so a value may itself hold one: "a=b=c" gives key
        // "a" and value "b=c". A line without '=' is passed over, and a repeated key keeps its
        // last value.
        const std::size_t eq = line.find('=');
        if (eq != std::string::npos)
            facts[line.substr(0, eq)] = line.substr(eq + 1);
        start = end + 1;
    }
    // operator[] adds an empty string for a key the file lacks, so this one test catches both a
    // missing key and a key with no value.
    for (const char *key : {"exe", "roster", "app_title", "contact_phone"})
        if (facts[key].empty()) {
            *error = std::string("the facts file has no ") + key;
            return false;
        }
    o->exe = windowsPath(facts["exe"]);
    o->roster = windowsPath(facts["roster"]);
    o->appTitle = wide(facts["app_title"]);
    o->phone = wide(facts["contact_phone"]);
    return true;
}

// A control's name by its place in the tab order; a window by its id.
std::string nameOf(int place)
{
    // A place outside the control table is no error: adding kFirstControlId undoes the subtraction
    // in placeOf, so the message shows the window's real id.
    return place >= 0 && place < int(design::kControls.size())
               ? std::string(design::kControls[std::size_t(place)].name)
               : "window " + std::to_string(kFirstControlId + place);
}

// Control ids run on from kFirstControlId in the order of design::kControls, so the difference is
// an index into that table. For other windows it can fall outside the table. nameOf copes with
// that, but a direct index would not.
int placeOf(HWND control)
{
    return GetDlgCtrlID(control) - kFirstControlId;
}

std::wstring_view classOf(design::Kind kind)
{
    switch (kind) {
    case design::Kind::TextBox:
        return L"Edit";
    case design::Kind::Label:
        return L"Static";
    case design::Kind::Button:
        return L"Button";
    }
    // Reached only for a value outside the enum. The empty name has length 0, so sameClass matches
    // it with no real window class.
    return L"";
}

bool sameClass(const std::wstring &actual, std::wstring_view wanted)
{
    // Window class names ignore case, hence the TRUE. Both lengths are passed because a
    // string_view need not end in a null character.
    return actual.size() == wanted.size() &&
           CompareStringOrdinal(actual.c_str(), int(actual.size()), wanted.data(),
                                int(wanted.size()), TRUE) == CSTR_EQUAL;
}

// The name a screen reader hears for a window: MSAA's accName of its client
// object; empty if it has none.
std::wstring accessibleName(HWND window)
{
    // The result is kept because it decides whether CoUninitialize is owed at the end.
    const HRESULT init = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    std::wstring name;
    IAccessible *acc = nullptr;
    if (SUCCEEDED(AccessibleObjectFromWindow(window, DWORD(OBJID_CLIENT), __uuidof(IAccessible),
                                             reinterpret_cast<void **>(&acc))) &&
        acc) {
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        BSTR text = nullptr;
        // get_accName answers S_FALSE when the object has no name. That still passes SUCCEEDED, so
        // the test is for S_OK itself.
        if (acc->get_accName(self, &text) == S_OK && text)
            name.assign(text, SysStringLen(text));
        // SysFreeString accepts null, so the case of no name needs no test of its own.
        SysFreeString(text);
        acc->Release();
    }
    // Each successful CoInitializeEx, S_FALSE included, needs one CoUninitialize. A failed one,
    // such as a thread already in another apartment mode, must not get one. The interface has been
    // released by now, as it must be before COM goes.
    if (SUCCEEDED(init))
        CoUninitialize();
    return name;
}

std::string quoted(std::wstring_view s)
{
    return "\"" + narrow(s) + "\"";
}

// Runs the checks against one Program, which each public run starts afresh through start(). The
// report, options and roster are held by reference and must outlive the session. Most steps rely
// on the state the step before them left: entry or result state, panel shown or hidden, boxes
// empty or filled.
class Session
{
public:
    Session(Report &report, const Options &options, const RosterCsv &roster)
        : r(report)
        , o(options)
        , roster(roster)
    {}

    void mainRun();
    void closeRun(const char *how);
    void quickRun();
    void benchRun();

private:
    // Pixels from twips at the session's DPI, unrounded.
    double px(int twips) const { return double(twips) * o.dpi / design::kTwipsPerInch; }
    // A child's place in its parent, against the designed one to within a pixel.
    bool atPlace(const RECT &at, const design::Place &d) const
    {
        // The design's twips seldom come to whole pixels, so rounding either way is allowed. With
        // 1440 twips to the inch, 100 twips at 120 dpi are 8.33 px: 8 and 9 pass, 7 and 10 do not.
        return std::abs(at.left - px(d.left)) < 1.0 && std::abs(at.top - px(d.top)) < 1.0 &&
               std::abs(at.right - at.left - px(d.width)) < 1.0 &&
               std::abs(at.bottom - at.top - px(d.height)) < 1.0;
    }
    std::string wanted(const design::Place &d) const
    {
        char s[96];
        std::snprintf(s, sizeof(s), "%.1f,%.1f %.1fx%.1f", px(d.left), px(d.top), px(d.width),
                      px(d.height));
        return s;
    }
    bool start();
    void windowFacts();
    void paintedAsDesigned();
    void panelAtFirstTick();
    void panelShownMovedHidden();
    void panelTakesNoKeys();
    void panelMadeAgainAfterClose();
    void keysStayWithForm1(const std::string &after, int focused);
    void enterAndEscapePressNothing();
    void tabOrder(const char *state, const int *order, std::size_t count);
    void found(const char *what, const Record &rec);
    void miss(const char *what, const std::wstring &id, const std::wstring &ticket);
    void backToEntry(const char *after);
    bool inspectBox(HWND box, const char *what);
    void exitButton();
    void shot(const char *name);

    std::string stateProblem(bool result) const;
    std::string dockProblem() const;
    bool focusOn(int id);
    bool focusByKeyboard(int place);
    bool setNumbers(const std::wstring &id, const std::wstring &ticket);
    bool foreground();

    Report &r;
    const Options &o;
    const RosterCsv &roster;
    Program p;
};

// Reports its own failure, so a caller need only return when this gives false.
bool Session::start()
{
    std::string error;
    if (!r.check(p.start(o.exe, &error), "the program starts and shows Form1", error))
        return false;
    r.note("Form1 visible " + std::to_string(p.startTime().count()) + " ms after CreateProcessW");
    return true;
}

// "" when every control is shown as the state wants, else what is not.
std::string Session::stateProblem(bool result) const
{
    // The text serves two uses: waits poll for it to become empty, and a failed check prints it. A
    // form caught halfway between the states gives a non-empty text for both of them.
    std::string problem;
    for (std::size_t i = 0; i < design::kControls.size(); ++i) {
        const design::Control &c = design::kControls[i];
        const bool wanted = result ? c.inResultState() : c.inEntryState();
        // IsWindowVisible also asks about the parent, so while Form1 is hidden each of its
        // controls counts as hidden.
        const bool shown = IsWindowVisible(p.control(int(i))) != FALSE;
        if (shown != wanted)
            problem += std::string(problem.empty() ? "" : ", ") + std::string(c.name) +
                       (shown ? " shown" : " hidden");
    }
    return problem;
}

// Gives "" when the panel is docked, so it works both as the condition of a wait and as the detail
// of a failed check. It reads both rectangles anew on each call and never waits itself.
std::string Session::dockProblem() const
{
    const HWND panel = p.panel();
    if (!panel)
        return "no panel";
    const RECT f = outerRect(p.form1()), q = outerRect(panel);
    const design::Rect want = design::dockedPanel(
        {double(f.left), double(f.top), double(f.right - f.left), double(f.bottom - f.top)});
    // Half an odd width is rounded either way.
    if (q.left == want.left && q.top == want.top && q.bottom - q.top == want.height &&
        std::abs(q.right - q.left - want.width) <= 0.5)
        return {};
    return "panel at " + describe(q) + ", Form1 at " + describe(f);
}

bool Session::foreground()
{
    // Windows may refuse this call, so its result is not used. What counts is whether Form1
    // becomes the active window of its own thread within the wait.
    SetForegroundWindow(p.form1());
    return waitUntil([&] { return activeOf(p.threadId()) == p.form1(); }, kStateTimeout);
}

// The focus put where a click would put it: a click into a text box, or a
// button's own focus as its click gives it.
bool Session::focusOn(int id)
{
    // Does nothing if the control already has the focus, so asking twice sends no second click.
    const HWND c = p.control(id);
    if (focusOf(p.threadId()) == c)
        return true;
    // The messages go straight to the control, at a point just inside its corner, and the real
    // pointer stays where it is. On a button this pair is a full click and would press it, which
    // is why focusByKeyboard reaches buttons with Tab.
    PostMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    PostMessageW(c, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
    return waitUntil([&] { return focusOf(p.threadId()) == c; }, kStateTimeout);
}

bool Session::setNumbers(const std::wstring &id, const std::wstring &ticket)
{
    // The entry boxes are Text1(0) for the ID and Text1(1) for the ticket; Text1(2) and Text1(3)
    // show the name and score. If the first box cannot be set, the second is left alone.
    return setWindowText(p.control(design::kText1), id) &&
           setWindowText(p.control(design::kText1 + 1), ticket);
}

// Describes the form as it stands just after start, with empty boxes and the focus in Text1(0). It
// has to run before a step that types or clicks.
void Session::windowFacts()
{
    const HWND f = p.form1();
    r.check(windowText(f) == wideOf(design::kForm1Caption), "caption", quoted(windowText(f)));
    const LONG style = GetWindowLongW(f, GWL_STYLE);
    const LONG ex = GetWindowLongW(f, GWL_EXSTYLE);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME together. A plain & would also be true for
    // a window with just a border, so the whole mask is compared.
    r.check((style & WS_CAPTION) == WS_CAPTION, "has a title bar (WS_CAPTION)");
    r.check(style & WS_SYSMENU, "has a system menu and close box (WS_SYSMENU)");
    r.check(!(style & WS_MINIMIZEBOX), "no minimize box");
    r.check(!(style & WS_MAXIMIZEBOX), "no maximize box");
    r.check(!(style & WS_THICKFRAME), "no sizing border");
    r.check(!(ex & WS_EX_TOOLWINDOW), "listed in the taskbar: not a tool window");
    // The taskbar lists a visible top-level window that has no owner and is not a tool window, so
    // both checks are needed to show that Form1 appears there.
    r.check(GetWindow(f, GW_OWNER) == nullptr, "listed in the taskbar: unowned");

    const SIZE client = clientSize(f);
    const double wantW = px(design::kForm1ClientWidth), wantH = px(design::kForm1ClientHeight);
    char want[64];
    std::snprintf(want, sizeof(want), "%.1fx%.1f", wantW, wantH);
    r.check(std::abs(client.cx - wantW) < 1.0 && std::abs(client.cy - wantH) < 1.0,
            std::string("client area ") + want + " px at " + std::to_string(o.dpi) + " dpi",
            std::to_string(client.cx) + "x" + std::to_string(client.cy));

    const RECT outer = outerRect(f);
    // These are the sizes of the whole primary screen, not of the area the taskbar leaves free, so
    // the form is expected in the middle of the full screen.
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Kept as a fraction: a form 501 px wide on a 1024 px screen belongs at 261.5, and the 1 px
    // tolerance then accepts both 261 and 262.
    const double left = (sw - (outer.right - outer.left)) / 2.0;
    const double top = (sh - (outer.bottom - outer.top)) / 2.0;
    r.check(std::abs(outer.left - left) <= 1.0 && std::abs(outer.top - top) <= 1.0,
            "centred by its outer rectangle on the screen",
            describe(outer) + " on " + std::to_string(sw) + "x" + std::to_string(sh));

    for (std::size_t i = 0; i < design::kControls.size(); ++i) {
        const design::Control &c = design::kControls[i];
        const HWND w = p.control(int(i));
        const std::string name =
            std::string(c.name) + " (id " + std::to_string(kFirstControlId + int(i)) + ")";
        // The remaining checks all ask the window itself, so without a window they would only
        // repeat this failure.
        if (!r.check(w != nullptr, name + " exists"))
            continue;
        r.check(sameClass(className(w), classOf(c.kind)), name + " is a " + narrow(classOf(c.kind)),
                narrow(className(w)));
        // The low bits of a button's style are one number, not separate flags, so they are masked
        // out before the comparison. A default button would be pressed by Enter from a text box;
        // enterAndEscapePressNothing tests the same rule with real keys.
        if (c.kind == design::Kind::Button)
            r.check((GetWindowLongW(w, GWL_STYLE) & BS_TYPEMASK) != BS_DEFPUSHBUTTON,
                    name + " is never the default button");
        // A text box has no caption: its window text is what the user typed. The loop further down
        // checks that it is empty.
        if (c.kind != design::Kind::TextBox)
            r.check(windowText(w) == wideOf(c.caption), name + " caption", quoted(windowText(w)));
        const RECT at = placeInParent(w);
        r.check(atPlace(at, c.place), name + " at its designed place and size " + wanted(c.place),
                describe(at));
    }
    for (int i = 0; i < 4; ++i)
        r.check(windowText(p.control(design::kText1 + i)).empty(),
                "Text1(" + std::to_string(i) + ") empty at start");
    // Each box is named for a screen reader by the label beside it.
    for (int i = 0; i < 4; ++i) {
        // The four boxes and their labels stand in the same order in the table, so box i is paired
        // with label i.
        const std::wstring name = accessibleName(p.control(design::kText1 + i));
        const std::wstring label =
            wideOf(design::kControls[std::size_t(design::kLabel1 + i)].caption);
        r.check(name == label,
                "Text1(" + std::to_string(i) + ") is named " + narrow(label) +
                    " for screen readers",
                quoted(name));
    }
    const std::string state = stateProblem(false);
    r.check(state.empty(), "entry state: only the entry controls shown", state);
    // A new window is activated by the system itself; nothing asks for it.
    r.check(waitUntil([&] { return activeOf(p.threadId()) == p.form1(); }, kStateTimeout),
            "Form1 is the active window after start");
    const HWND focus = focusOf(p.threadId());
    // The focus is read only after the wait for activation, because a window gets the keyboard
    // focus as it becomes active.
    r.check(focus == p.control(design::kText1), "the focus starts in Text1(0)",
            nameOf(placeOf(focus)));
}

// What the screen shows of the designed look: red heading on two lines, red
// asterisks, and Command4's caption one character to a line.
void Session::paintedAsDesigned()
{
    p.sync();
    // 1.0 at 96 dpi. Lengths grow with scale and pixel counts with its square: the 200 red pixels
    // asked for below become 450 at 144 dpi, where scale is 1.5.
    const double scale = o.dpi / 96.0;
    const HWND heading = p.control(design::kLabel5);
    // Declared outside the wait so that the last picture taken is the one judged below, even when
    // the wait runs out. The pictures come from the screen, so a window covering the form would be
    // in them.
    Image head;
    waitUntil(
        [&] {
            head = Image::grab(outerRect(heading));
            return redPixels(head) >= 200 * scale * scale;
        },
        kStateTimeout, 50ms);
    r.check(redPixels(head) >= 200 * scale * scale, "the heading is painted red",
            std::to_string(redPixels(head)) + " red pixels");
    const std::vector<Band> lines = inkBands(head, 2);
    r.check(lines.size() == 2, "the heading stands on two lines",
            std::to_string(lines.size()) + " lines of ink");
    // Compared only when there are two bands, since lines[1] would not exist otherwise. The line
    // count itself has already been reported.
    if (lines.size() == 2)
        r.check(lines[1].right - lines[1].left < (lines[0].right - lines[0].left) / 2,
                "the heading's second line is short (笔试成绩 alone)",
                "widths " + std::to_string(lines[0].right - lines[0].left) + " and " +
                    std::to_string(lines[1].right - lines[1].left));
    for (int id : {design::kLabel6, design::kLabel7}) {
        // Taken once, without a wait of its own: the wait for the red heading has already given
        // the form time to paint.
        const Image star = Image::grab(outerRect(p.control(id)));
        r.check(redPixels(star) >= 10 * scale * scale, nameOf(id) + "'s asterisk is red",
                std::to_string(redPixels(star)) + " red pixels");
    }
    // Captions that fit their controls on one line stay on one: a wrapped
    // one shows the top of a second line, or nothing of it. Not Label8: its
    // 20 characters fill 380 of its 385 px in 宋体, but Wine sets the face
    // standing in for it 20 px to a character at that size.
    for (int id : {design::kLabel1, design::kLabel1 + 1, design::kCommand3}) {
        // A button's picture is cut 3 px inside its edge, scaled with the DPI, so that its border
        // does not count as ink. At 144 dpi 4.5 rounds to 5. Labels are taken whole.
        RECT place = outerRect(p.control(id));
        if (design::kControls[std::size_t(id)].kind == design::Kind::Button)
            InflateRect(&place, -int(std::lround(3 * scale)), -int(std::lround(3 * scale)));
        const std::vector<Band> bands = inkBands(Image::grab(place), 1);
        r.check(bands.size() == 1, nameOf(id) + "'s caption stands on one line",
                std::to_string(bands.size()) + " lines of ink");
    }

    RECT button = outerRect(p.control(design::kCommand4));
    const int border = int(std::lround(3 * scale));
    InflateRect(&button, -border, -border);
    const std::vector<Band> ink = inkBands(Image::grab(button), 1);
    const double glyph = 12.0 * o.dpi / 72.0; // Command4's 12 pt
    // With no ink at all, front() and back() must not be called. The zeros used instead never
    // pass, because the check also asks for some ink.
    const int inkTop = ink.empty() ? 0 : ink.front().top;
    const int inkBottom = ink.empty() ? 0 : ink.back().bottom;
    int inkWidth = 0;
    // The widest single line counts, not the span of all of them. The edges of a band are both
    // inside it, hence the + 1.
    for (const Band &b : ink)
        inkWidth = std::max(inkWidth, b.right - b.left + 1);
    // At 96 dpi a 12 pt character is 16 px, so the ink must be at least 80 px tall and at most 18
    // px wide. A caption set on one line would fail on both counts.
    r.check(!ink.empty() && inkBottom - inkTop >= 5 * glyph && inkWidth <= glyph + 2,
            "Command4's caption runs down, one character to a line",
            "ink " + std::to_string(inkWidth) + " px wide, " +
                std::to_string(inkBottom - inkTop + 1) + " px tall");
}

// Must come before the first click on Command4, since it checks that the panel exists, hidden and
// docked, without being asked for.
void Session::panelAtFirstTick()
{
    HWND panel = nullptr;
    // Allows 20 timer intervals for the first tick. The lambda also stores the handle, so panel is
    // set once made is true.
    const bool made = waitUntil([&] { return (panel = p.panel()) != nullptr; },
                                20 * std::chrono::milliseconds(design::kTimer1IntervalMs));
    if (!r.check(made, "the panel exists after the first ticks of the timer"))
        return;
    r.check(!IsWindowVisible(panel), "the panel starts hidden");
    r.check(windowText(panel) == wideOf(design::kForm2Caption), "panel caption",
            quoted(windowText(panel)));
    const LONG style = GetWindowLongW(panel, GWL_STYLE);
    const LONG ex = GetWindowLongW(panel, GWL_EXSTYLE);
    r.check(style & WS_POPUP, "panel is a pop-up window");
    // The panel may have none of these bits, so the test is that the whole group is zero, unlike
    // Form1's caption test, which wants both bits of its mask.
    r.check(!(style & (WS_CAPTION | WS_THICKFRAME | WS_BORDER | WS_DLGFRAME)),
            "panel has no border or title bar");
    r.check(ex & WS_EX_TOOLWINDOW, "panel stays out of the taskbar (WS_EX_TOOLWINDOW)");
    // This is the style bit alone. panelTakesNoKeys clicks on the shown panel to see that the
    // keyboard really stays with Form1.
    r.check(ex & WS_EX_NOACTIVATE, "panel never becomes the active window (WS_EX_NOACTIVATE)");
    r.check(GetWindow(panel, GW_OWNER) == nullptr, "panel is unowned");
    const std::string dock = dockProblem();
    r.check(dock.empty(), "hidden panel already docked at Form1's right edge, W/2 by H", dock);

    const HWND label = GetDlgItem(panel, kForm2LabelId);
    if (!r.check(label != nullptr, "panel label (id 2000) exists"))
        return;
    // The phone number comes from the facts file, so this compares the text with the number given
    // for this very build.
    r.check(windowText(label) == wideOf(design::instructions(utf16Of(o.phone))),
            "panel label holds the instructions with the contact phone", quoted(windowText(label)));
    const RECT at = placeInParent(label);
    r.check(atPlace(at, design::kForm2Label),
            "panel label at its designed place and size " + wanted(design::kForm2Label),
            describe(at));
}

// Starts and ends with the panel hidden. Command4 switches the panel between shown and hidden, so
// the clicks here have to stay even in number for the later steps to find it as they expect.
void Session::panelShownMovedHidden()
{
    const HWND panel = p.panel();
    // No check is recorded here, because panelAtFirstTick has already reported a panel that never
    // appeared.
    if (!panel)
        return;
    postClick(p.control(design::kCommand4));
    r.check(waitUntil([&] { return IsWindowVisible(panel) != FALSE; }, kStateTimeout),
            "Command4 shows the panel");
    p.sync();
    r.check(p.panel() == panel, "the panel shown is the one made at the first tick");
    const std::string dock = dockProblem();
    r.check(dock.empty(), "shown panel docked at Form1's right edge", dock);
    const RECT panelBefore = outerRect(panel);
    shot("panel");
    // Nothing typed or clicked since Command4's click: the keys typed now are
    // the next ones.
    keysStayWithForm1("Command4 showing the panel", design::kCommand4);

    const RECT before = outerRect(p.form1());
    // Unequal steps in opposite directions: a panel that mixed up the axes, or moved the wrong
    // way, could not end up docked.
    const int dx = -37, dy = 23;
    // The flags keep size, stacking order and activation as they are, so the move cannot itself
    // bring about the loss of focus that the other checks look for.
    SetWindowPos(p.form1(), nullptr, before.left + dx, before.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const RECT after = outerRect(p.form1());
    // The move is confirmed first. If Form1 had stayed put, the panel would still be docked and
    // the check that it follows would prove nothing.
    if (r.check(after.left == before.left + dx && after.top == before.top + dy,
                "Form1 moved by SetWindowPos", describe(before) + " to " + describe(after))) {
        const auto moved = std::chrono::steady_clock::now();
        // Polled each millisecond because the time taken is reported in the note below, not just
        // whether the panel followed.
        const bool followed = waitUntil([&] { return dockProblem().empty(); }, kDockTimeout, 1ms);
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - moved);
        r.check(followed, "the panel follows Form1 within a few ticks", dockProblem());
        if (followed)
            r.note("panel docked again " + std::to_string(took.count()) + " ms after the move");
        // The docking check allows for rounding, so the size is also compared exactly with the one
        // before the move. A panel that grew or shrank by a pixel as it followed would show here.
        const RECT panelAfter = outerRect(panel);
        r.check(panelAfter.right - panelAfter.left == panelBefore.right - panelBefore.left &&
                    panelAfter.bottom - panelAfter.top == panelBefore.bottom - panelBefore.top,
                "the panel keeps its size when it follows", describe(panelAfter));
        r.check(IsWindowVisible(panel) != FALSE, "the panel stays shown when it follows");
    }
    // Back to the middle, so that later pictures look as designed.
    SetWindowPos(p.form1(), nullptr, before.left, before.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Lets the panel catch up before the next click. The result is not checked, as following a
    // move was tested just above.
    waitUntil([&] { return dockProblem().empty(); }, kDockTimeout);

    postClick(p.control(design::kCommand4));
    r.check(waitUntil([&] { return !IsWindowVisible(panel); }, kStateTimeout),
            "Command4 again hides the panel");
    keysStayWithForm1("Command4 hiding the panel", design::kCommand4);
    r.check(IsWindow(panel) && p.panel() == panel, "the hidden panel is kept, not destroyed");
}

// The window system may close the panel (anyone's WM_CLOSE): the next ticks
// make a new one, hidden and docked, and Command4 shows that one.
void Session::panelMadeAgainAfterClose()
{
    const HWND first = p.panel();
    if (!first)
        return;
    // Posted, so this returns before the panel has handled it; the wait below sees the outcome.
    PostMessageW(first, WM_CLOSE, 0, 0);
    HWND again = nullptr;
    // The old window must be gone before a new handle is accepted. Otherwise the panel that is
    // about to close could be taken for its successor.
    const bool made = waitUntil(
        [&] { return !IsWindow(first) && (again = p.panel()) != nullptr && again != first; },
        kDockTimeout);
    if (!r.check(made, "after the panel is closed, the next ticks make a new one"))
        return;
    r.check(!IsWindowVisible(again), "the new panel starts hidden");
    // This waits, where the first panel was checked at once, because the new window can be seen
    // before it has been put in its place.
    r.check(waitUntil([&] { return dockProblem().empty(); }, kDockTimeout),
            "the new panel is docked at Form1's right edge, W/2 by H", dockProblem());
    postClick(p.control(design::kCommand4));
    r.check(waitUntil([&] { return IsWindowVisible(again) != FALSE; }, kStateTimeout),
            "Command4 shows the new panel");
    keysStayWithForm1("Command4 showing the new panel", design::kCommand4);
    postClick(p.control(design::kCommand4));
    r.check(waitUntil([&] { return !IsWindowVisible(again); }, kStateTimeout),
            "Command4 hides the new panel");
    p.sync();
}

// Where Tab takes the focus from a control in the entry state.
int nextInEntryTabOrder(int place)
{
    // kEntryTabOrder lists the stops that follow Text1(0), so its first entry is where Tab leads
    // from that box. Other controls are looked up in the list, and the answer is the entry after
    // them.
    const auto &order = design::kEntryTabOrder;
    if (place == design::kText1)
        return order.front();
    for (std::size_t i = 0; i + 1 < order.size(); ++i)
        if (order[i] == place)
            return order[i + 1];
    // No next stop is known for a control that is missing from the list or stands last in it.
    // Callers must pass one that has a successor.
    return -1;
}

// After a click, Form1 must still be the window the keyboard types into: the
// foreground window with its caption active, the focus on `focused`, and
// keys typed next land there (Tab on from a button, then digits into the box).
void Session::keysStayWithForm1(const std::string &after, int focused)
{
    p.sync();
    // Both are asked because they differ: the foreground window is the one the whole desktop types
    // into, while the active window is the program's own thread's view.
    const auto holds = [&] {
        return GetForegroundWindow() == p.form1() && activeOf(p.threadId()) == p.form1();
    };
    // Activation that goes elsewhere may come a little late under Wine.
    const bool lost = waitUntil([&] { return !holds(); }, 150ms);
    const HWND fg = GetForegroundWindow();
    // The function stops here on failure, because the keys below go to whatever window is in front
    // and would be typed into the wrong one.
    if (!r.check(!lost, after + ": Form1 is still the foreground window",
                 fg && fg == p.panel() ? "the panel is" : "foreground " + quoted(windowText(fg))))
        return;
    const HWND focus = focusOf(p.threadId());
    r.check(focus == p.control(focused), after + ": the focus is on " + nameOf(focused),
            focus ? nameOf(placeOf(focus)) : "nothing has it");
    int box = focused;
    // A button takes no digits, so Tab first moves on to the next stop. That stop has to be a text
    // box for the rest of the test to work.
    if (design::kControls[std::size_t(focused)].kind != design::Kind::TextBox) {
        box = nextInEntryTabOrder(focused);
        pressKey(VK_TAB);
        if (!r.check(
                waitUntil([&] { return focusOf(p.threadId()) == p.control(box); }, kStateTimeout),
                after + ": Tab typed next takes the focus on to " + nameOf(box),
                nameOf(placeOf(focusOf(p.threadId())))))
            return;
    }
    const HWND edit = p.control(box);
    // Emptied first because the check below wants exactly "12"; older text would spoil the
    // comparison.
    setWindowText(edit, L"");
    for (WORD key : {WORD('1'), WORD('2')})
        pressKey(key);
    r.check(waitUntil([&] { return windowText(edit) == L"12"; }, kStateTimeout),
            after + ": digits typed next land in " + nameOf(box), quoted(windowText(edit)));
    // Leaves the box empty again, so later steps find the entry boxes as they were. Numbers
    // already typed in this box would be lost, so call this before filling it in.
    setWindowText(edit, L"");
}

// The candidate's own clicks, with the mouse: on Command4 either way, and on
// the shown panel, on its text and beside it. None of them may take the
// keyboard from Form1.
void Session::panelTakesNoKeys()
{
    const HWND panel = p.panel();
    // The focus starts in Text1(1), away from both Command4 and the panel, so a click that moves
    // it can be seen.
    if (!panel || !foreground() || !focusOn(design::kText1 + 1))
        return;
    POINT cursor{};
    // These clicks move the real pointer, so its position is kept and put back at the end.
    GetCursorPos(&cursor);
    const HWND button = p.control(design::kCommand4);
    clickAt(centreOf(outerRect(button)));
    if (!r.check(waitUntil([&] { return IsWindowVisible(panel) != FALSE; }, kStateTimeout),
                 "a mouse click on Command4 shows the panel"))
        return;
    keysStayWithForm1("a mouse click on Command4 that shows the panel", design::kCommand4);

    const RECT before = outerRect(panel);
    const RECT label = outerRect(GetDlgItem(panel, kForm2LabelId));
    // One point on the label and one on the panel's own surface, since the two are separate
    // windows that handle clicks separately. The second lies halfway between the panel's corner
    // and the label's: with left edges at 600 and 620, x is 610.
    const std::pair<const char *, POINT> spots[] = {
        {"text", centreOf(label)},
        {"bare corner",
         {before.left + (label.left - before.left) / 2, before.top + (label.top - before.top) / 2}},
    };
    for (const auto &[what, at] : spots) {
        focusOn(design::kText1 + 1);
        clickAt(at);
        const std::string after = std::string("a mouse click on the panel's ") + what;
        keysStayWithForm1(after, design::kText1 + 1);
        // A click must not hide, move, resize or replace the panel, so visibility, rectangle and
        // handle are all compared with those from before.
        const RECT now = outerRect(panel);
        r.check(IsWindowVisible(panel) && EqualRect(&now, &before) && p.panel() == panel,
                after + " does nothing to it", describe(now));
    }

    clickAt(centreOf(outerRect(button)));
    r.check(waitUntil([&] { return !IsWindowVisible(panel); }, kStateTimeout),
            "a mouse click on Command4 again hides the panel");
    keysStayWithForm1("a mouse click on Command4 that hides the panel", design::kCommand4);
    // The pointer back where it was: Command4 lights up under it.
    SetCursorPos(cursor.x, cursor.y);
    p.sync();
}

// The focus put on a control by the keyboard: a button by Tab from the box
// before it, which a click would press.
bool Session::focusByKeyboard(int place)
{
    if (design::kControls[std::size_t(place)].kind == design::Kind::TextBox)
        return focusOn(place);
    // Tab is pressed once from Text1(1), so this reaches only the button that comes right after
    // that box in the tab order. For another button the wait runs out and the result is false.
    if (!focusOn(design::kText1 + 1))
        return false;
    pressKey(VK_TAB);
    return waitUntil([&] { return focusOf(p.threadId()) == p.control(place); }, kStateTimeout);
}

void Session::enterAndEscapePressNothing()
{
    // Numbers that the roster does hold: if a key did start the lookup, the form would change to
    // the result state, which the check on the entry state would catch.
    const Record &rec = roster.records.front();
    if (!r.check(setNumbers(rec.id, rec.ticket), "typed the first record's numbers"))
        return;
    for (int place : {design::kText1, design::kText1 + 1, design::kCommand3}) {
        const std::string where = nameOf(place);
        for (WORD key : {WORD(VK_RETURN), WORD(VK_ESCAPE)}) {
            const char *keyName = key == VK_RETURN ? "Enter" : "Esc";
            // The focus is set anew for each key, because the Tab sent in the round before has
            // moved it on.
            if (!foreground() || !focusByKeyboard(place)) {
                r.check(false, std::string(keyName) + " on " + where, "could not focus it");
                continue;
            }
            pressKey(key);
            // Tab goes through the same queue: once it has moved the focus,
            // the key before it has been handled.
            pressKey(VK_TAB);
            const int next = nextInEntryTabOrder(place);
            // A message box ends the wait too, so handled alone does not mean success and the
            // check below tests the box separately. The long limit covers a lookup that a key
            // should not have started.
            const bool handled = waitUntil(
                [&] { return focusOf(p.threadId()) == p.control(next) || p.messageBox(); },
                kLookupTimeout);
            p.sync();
            const HWND box2 = p.messageBox();
            const std::string state = stateProblem(false);
            r.check(handled && !box2 && state.empty() && IsWindowVisible(p.form1()),
                    std::string(keyName) + " on " + where + " presses nothing",
                    box2             ? "a message box opened"
                    : !state.empty() ? state
                                     : "the Tab after it was lost");
            // A box left open would keep Form1 disabled and spoil the remaining rounds, so it is
            // closed after the failure is recorded.
            if (box2) {
                postClick(GetDlgItem(box2, IDOK));
                waitUntil([&] { return !IsWindow(box2); }, kStateTimeout);
            }
        }
    }
    r.check(windowText(p.control(design::kText1)) == rec.id &&
                windowText(p.control(design::kText1 + 1)) == rec.ticket,
            "Enter and Esc leave both numbers as typed");

    // Space is the keyboard's click on a button.
    if (!foreground() || !focusByKeyboard(design::kCommand3)) {
        r.check(false, "Space on Command3", "could not focus it");
        return;
    }
    pressKey(VK_SPACE);
    HWND box = nullptr;
    // Ends on either outcome, a box or the result state, so a wrong answer is reported without
    // sitting out the whole timeout.
    waitUntil([&] { return (box = p.messageBox()) || stateProblem(true).empty(); }, kLookupTimeout);
    p.sync();
    r.check(!box && stateProblem(true).empty() &&
                windowText(p.control(design::kText1 + 2)) == rec.name,
            "Space on Command3 looks the numbers up", box ? "a message box opened" : "");
    if (box) {
        postClick(GetDlgItem(box, IDOK));
        waitUntil([&] { return !IsWindow(box); }, kStateTimeout);
        p.sync();
    } else {
        backToEntry("Space on Command3");
    }
    // Both branches end in the entry state. The boxes are emptied so that the tab order and lookup
    // tests start clean.
    setNumbers(L"", L"");
}

// order lists the stops expected after Text1(0), which is the starting point and is put there
// first. The form must already be in the state named.
void Session::tabOrder(const char *state, const int *order, std::size_t count)
{
    if (!foreground() || !focusOn(design::kText1)) {
        r.check(false, std::string("Tab order in the ") + state, "could not focus Text1(0)");
        return;
    }
    std::string path = "Text1(0)";
    bool ok = true;
    // Stops at the first wrong step, as what follows would start from the wrong control. path then
    // ends with the control that Tab really reached.
    for (std::size_t i = 0; i < count && ok; ++i) {
        const HWND from = focusOf(p.threadId());
        pressKey(VK_TAB);
        // First waits for the focus to leave the old control, then compares the new one. A wrong
        // stop is thus reported at once instead of after the full timeout.
        ok = waitUntil([&] { return focusOf(p.threadId()) != from; }, kStateTimeout) &&
             focusOf(p.threadId()) == p.control(order[i]);
        path += " > " + nameOf(placeOf(focusOf(p.threadId())));
    }
    std::string want = "Text1(0)";
    for (std::size_t i = 0; i < count; ++i)
        want += " > " + nameOf(order[i]);
    r.check(ok, std::string("Tab order in the ") + state + ": " + want, path);
}

// Needs the entry state and, on success, leaves the result state with both numbers still filled
// in. The caller then goes on with backToEntry or ends the program.
void Session::found(const char *what, const Record &rec)
{
    const std::string name = std::string(what) + " (line " + std::to_string(rec.line) + ")";
    if (!r.check(stateProblem(false).empty(), name + ": starts from the entry state"))
        return;
    setNumbers(rec.id, rec.ticket);
    postClick(p.control(design::kCommand3));
    HWND box = nullptr;
    // A program that has ended can never answer, so its death ends the wait as well and is told
    // apart from a timeout below.
    const bool answered = waitUntil(
        [&] { return (box = p.messageBox()) || stateProblem(true).empty() || !p.running(); },
        kLookupTimeout);
    p.sync();
    // An unexpected box is a failed lookup. It is closed so that the next test does not find Form1
    // disabled.
    if (box) {
        r.check(false, name + " is found", "a message box opened: " + quoted(windowText(box)));
        postClick(GetDlgItem(box, IDOK));
        waitUntil([&] { return !IsWindow(box); }, kStateTimeout);
        p.sync();
        return;
    }
    if (!r.check(answered && p.running(), name + " is found",
                 p.running() ? "no result after 60 s: " + stateProblem(true) : "the program ended"))
        return;
    // The roster's marker for an absent candidate is not shown as it stands: such a record is
    // expected to show kAbsentShownAs, and any other score appears exactly as in the CSV.
    const std::wstring wantScore =
        rec.score == wideOf(design::kAbsentMarker) ? wideOf(design::kAbsentShownAs) : rec.score;
    const std::wstring shownName = windowText(p.control(design::kText1 + 2));
    const std::wstring shownScore = windowText(p.control(design::kText1 + 3));
    r.check(shownName == rec.name, name + ": Text1(2) shows the name", quoted(shownName));
    r.check(shownScore == wantScore,
            name + ": Text1(3) shows the score " + quoted(wantScore) +
                (rec.score == wideOf(design::kAbsentMarker) ? " for 缺考" : ""),
            quoted(shownScore));
    const std::string state = stateProblem(true);
    r.check(state.empty(), name + ": result state shown (Command1, Command2; Command3 hidden)",
            state);
    r.check(windowText(p.control(design::kText1)) == rec.id &&
                windowText(p.control(design::kText1 + 1)) == rec.ticket,
            name + ": both numbers stay as typed");
}

// Command1 belongs to the result state, so this is called after a lookup that found something. It
// checks both halves of the way back: which controls are shown, and that no text is left behind.
void Session::backToEntry(const char *after)
{
    postClick(p.control(design::kCommand1));
    const bool back = waitUntil([&] { return stateProblem(false).empty(); }, kStateTimeout);
    p.sync();
    r.check(back, std::string("Command1 after ") + after + " goes back to the entry state",
            stateProblem(false));
    bool empty = true;
    for (int i = 0; i < 4; ++i)
        empty = empty && windowText(p.control(design::kText1 + i)).empty();
    r.check(empty, std::string("Command1 after ") + after + " empties all four text boxes");
}

// Only looks at the box and leaves closing it to miss. Returns whether the box has just one
// button.
bool Session::inspectBox(HWND box, const char *what)
{
    const std::string name = std::string(what) + ": message box";
    r.check(windowText(box) == o.appTitle, name + " captioned with the application title",
            quoted(windowText(box)));
    r.check(GetWindow(box, GW_OWNER) == p.form1(), name + " owned by Form1");
    // A modal box disables its owner while it is open, so Form1 being disabled is the sign of it.
    // Together with the owner check this ties the box to this form.
    r.check(!IsWindowEnabled(p.form1()), name + " is modal: Form1 disabled while it is open");
    std::vector<HWND> buttons, prompts, icons;
    for (HWND c : childWindows(box)) {
        // Hidden children are passed over, since only what a candidate can see is judged.
        if (!IsWindowVisible(c))
            continue;
        const std::wstring cls = className(c);
        const LONG style = GetWindowLongW(c, GWL_STYLE);
        if (sameClass(cls, L"Button"))
            buttons.push_back(c);
        else if (sameClass(cls, L"Static") && (style & SS_TYPEMASK) == SS_ICON) {
            // The box keeps an empty icon control when it has no icon.
            DWORD_PTR icon = 0;
            // Sent with a time limit so that a hung program cannot hang the driver. The icon
            // handle is only compared with zero, never used.
            SendMessageTimeoutW(c, STM_GETICON, 0, 0, SMTO_ABORTIFHUNG, 5000, &icon);
            if (icon)
                icons.push_back(c);
        } else if (sameClass(cls, L"Static") && windowText(c) == wideOf(design::kNotFoundPrompt))
            prompts.push_back(c);
    }
    // Only a label with the exact prompt was counted, so a box with different wording shows up
    // here as no prompt at all.
    r.check(prompts.size() == 1, name + " says " + quoted(wideOf(design::kNotFoundPrompt)));
    std::string labels;
    for (HWND b : buttons)
        labels += quoted(windowText(b)) + " ";
    r.check(buttons.size() == 1 && windowText(buttons.front()) == wideOf(design::kOk) &&
                GetDlgCtrlID(buttons.front()) == IDOK,
            name + " has one button, 确定 (OK)", labels);
    r.check(icons.empty(), name + " shows no icon");
    return buttons.size() == 1;
}

void Session::miss(const char *what, const std::wstring &id, const std::wstring &ticket)
{
    // Two numbers that each exist could still belong together. In a roster of one record, first
    // and last are the same, and the pair meant as a miss would be a hit.
    if (!r.check(!roster.holds(id, ticket), std::string(what) + ": no record holds this pair"))
        return;
    if (!r.check(stateProblem(false).empty(), std::string(what) + ": starts from the entry state"))
        return;
    setNumbers(id, ticket);
    postClick(p.control(design::kCommand3));
    HWND box = nullptr;
    // The result state also ends the wait: it means the pair was found after all, which is then
    // reported without waiting out the timeout.
    waitUntil([&] { return (box = p.messageBox()) || stateProblem(true).empty() || !p.running(); },
              kLookupTimeout);
    if (!r.check(box != nullptr, std::string(what) + " opens the message box",
                 p.running() ? stateProblem(false) : "the program ended")) {
        p.sync();
        // After a wrong hit the form is brought back to the entry state, because the next lookup
        // refuses to start from any other.
        if (stateProblem(true).empty())
            backToEntry(what);
        return;
    }
    p.sync();
    inspectBox(box, what);
    // Checked while the box is still open, since the same boxes are expected to be empty once it
    // has closed.
    r.check(windowText(p.control(design::kText1)) == id &&
                windowText(p.control(design::kText1 + 1)) == ticket,
            std::string(what) + ": the numbers stay while the box is open");
    // The picture is chosen by the text of the label, so the label passed by mainRun must stay the
    // same as this string or no picture is taken.
    if (std::strcmp(what, "ID of one record, ticket of another") == 0)
        shot("message-box");
    HWND ok = nullptr;
    // Looked up by class, not by IDOK, so a button with another id can still be clicked and the
    // box closed.
    for (HWND c : childWindows(box))
        if (sameClass(className(c), L"Button"))
            ok = c;
    postClick(ok);
    r.check(waitUntil([&] { return !IsWindow(box) || !IsWindowVisible(box); }, kStateTimeout),
            std::string(what) + ": the box closes with its button");
    p.sync();
    r.check(IsWindowEnabled(p.form1()) != FALSE, std::string(what) + ": Form1 enabled again");
    r.check(windowText(p.control(design::kText1)).empty() &&
                windowText(p.control(design::kText1 + 1)).empty(),
            std::string(what) + ": both entry boxes empty after the box",
            quoted(windowText(p.control(design::kText1))) + " " +
                quoted(windowText(p.control(design::kText1 + 1))));
    const std::string state = stateProblem(false);
    r.check(state.empty(), std::string(what) + ": still the entry state", state);
}

void Session::exitButton()
{
    // Command2 is shown only in the result state, so a successful lookup must come before this.
    postClick(p.control(design::kCommand2));
    // Starts at 1 so that an exit code that was never filled in cannot pass for success.
    DWORD code = 1;
    const bool ended = p.waitForExit(kExitTimeout, &code);
    r.check(ended, "Command2 ends the program at once");
    if (ended)
        r.check(code == 0, "Command2: exit code 0", std::to_string(code));
}

void Session::shot(const char *name)
{
    // Without --shots the calls for pictures do nothing, so the steps can ask for one freely. With
    // it, shot("entry") saves the whole screen as windows-entry.png in the chosen directory.
    if (o.shots.empty())
        return;
    p.sync();
    Sleep(300); // the last paint of every window
    const std::wstring path = o.shots + L"\\windows-" + wide(name) + L".png";
    r.check(Image::grabScreen().savePng(path), std::string("picture ") + narrow(path));
}

// The order matters. The panel and start checks need an untouched form, the steps up to the entry
// tab order need the entry state, and the last lookup must leave the result state for exitButton.
void Session::mainRun()
{
    if (!start())
        return;
    panelAtFirstTick();
    windowFacts();
    paintedAsDesigned();
    shot("entry");
    panelShownMovedHidden();
    panelTakesNoKeys();
    panelMadeAgainAfterClose();
    enterAndEscapePressNothing();
    tabOrder("entry state", design::kEntryTabOrder.data(), design::kEntryTabOrder.size());

    // The lookup itself is the core's to test, query by query: here one hit,
    // one miss with its message box, an ID ending in X and the absent marker.
    const Record &first = roster.records.front();
    // With one record this is the same as the first, and miss then reports that the pair is no
    // miss.
    const Record &last = roster.records.back();
    found("first record", first);
    shot("result");
    tabOrder("result state", design::kResultTabOrder.data(), design::kResultTabOrder.size());
    backToEntry("the first record");
    miss("ID of one record, ticket of another", first.id, last.ticket);
    const std::optional<Record> absent = roster.firstAbsent();
    if (absent) {
        found("a record marked 缺考", *absent);
        backToEntry("a record marked 缺考");
    } else {
        // Recorded as skipped, so the output shows that this case was not tested with this roster.
        r.skip("a record marked 缺考 shows 0", "the roster has none");
    }
    // The last lookup leaves the result state, where Command2 is.
    if (const std::optional<Record> withX = roster.firstWithX()) {
        found("an ID ending in X", *withX);
    } else {
        r.skip("an ID ending in X", "the roster has none");
        // Stands in for the missing kind of record, so that the form is in the result state when
        // exitButton clicks Command2.
        found("first record again", first);
    }
    exitButton();
}

void Session::quickRun()
{
    if (!start())
        return;
    const Record &first = roster.records.front();
    // The miss comes first because it ends in the entry state, which the hit needs, and the hit
    // leaves the result state, which exitButton needs.
    miss("ID of one record, ticket of another", first.id, roster.records.back().ticket);
    found("first record", first);
    exitButton();
}

// how is both the label in the output and the choice of method: WM_CLOSE and SC_CLOSE are matched
// by name, and other text means Alt+F4.
void Session::closeRun(const char *how)
{
    if (!start())
        return;
    const std::string name = std::string("closing by ") + how;
    const bool withPanel = std::strcmp(how, "WM_CLOSE") == 0;
    // One of the runs closes Form1 while the panel is shown. The panel is a window of its own
    // without an owner, so this shows that it does not keep the program running.
    if (withPanel) {
        // The panel is made by a timer tick after start, so the click on Command4 waits until
        // there is one to show.
        waitUntil([&] { return p.panel() != nullptr; }, kStateTimeout);
        postClick(p.control(design::kCommand4));
        r.check(waitUntil([&] { return p.panel() && IsWindowVisible(p.panel()); }, kStateTimeout),
                name + ": panel shown first");
    }
    if (std::strcmp(how, "WM_CLOSE") == 0) {
        PostMessageW(p.form1(), WM_CLOSE, 0, 0);
    } else if (std::strcmp(how, "SC_CLOSE") == 0) {
        // The command that the close box and the system menu send. Windows' default handling turns
        // it into WM_CLOSE, so this tests the longer way.
        PostMessageW(p.form1(), WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
        // Real keys go to the window in front, so Form1 has to be active first or Alt+F4 would be
        // aimed at another window.
        r.check(foreground(), name + ": Form1 active");
        pressKey(VK_F4, VK_MENU);
    }
    DWORD code = 1;
    const bool ended = p.waitForExit(kExitTimeout, &code);
    r.check(ended, name + " ends the program at once");
    if (ended)
        r.check(code == 0, name + ": exit code 0", std::to_string(code));
}

void Session::benchRun()
{
    if (!start())
        return;
    const Record &last = roster.records.back();
    // One cheap question a millisecond while the clock runs, so the asking
    // takes little from the program: Text1(3) is shown with the result, and
    // Form1 is disabled as the message box opens.
    const HWND score = p.control(design::kText1 + 3);
    std::vector<double> hits, misses;
    for (int i = 0; i < o.bench; ++i) {
        // The numbers are set and the program synced before the clock starts, so their cost is not
        // part of the measured time.
        setNumbers(last.id, last.ticket);
        p.sync();
        auto t0 = std::chrono::steady_clock::now();
        postClick(p.control(design::kCommand3));
        const bool shown =
            waitUntil([&] { return IsWindowVisible(score) != FALSE; }, kLookupTimeout, 1ms);
        // Read right after the score appears, before the sync and the full state check, so neither
        // is counted in the time.
        const double hit =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        p.sync();
        if (!r.check(shown && stateProblem(true).empty(), "the last record is found"))
            return;
        hits.push_back(hit);
        // Back to the entry state before the miss, which is timed from the same starting point as
        // the hit.
        postClick(p.control(design::kCommand1));
        waitUntil([&] { return stateProblem(false).empty(); }, kStateTimeout);
        p.sync();

        setNumbers(last.id, roster.records.front().ticket);
        p.sync();
        t0 = std::chrono::steady_clock::now();
        postClick(p.control(design::kCommand3));
        // The clock stops when Form1 is disabled. The wait for the box's own window comes after
        // that and is not measured.
        const bool disabled =
            waitUntil([&] { return !IsWindowEnabled(p.form1()); }, kLookupTimeout, 1ms);
        const double miss =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        HWND box = nullptr;
        if (!r.check(disabled && waitUntil([&] { return (box = p.messageBox()) != nullptr; },
                                           kStateTimeout),
                     "a miss opens the message box"))
            return;
        misses.push_back(miss);
        // The box is closed before the next round, since Form1 takes no input while it is open.
        postClick(GetDlgItem(box, IDOK));
        waitUntil([&] { return !IsWindow(box); }, kStateTimeout);
        p.sync();
    }
    // Sorted for the median at index size / 2: the third of five values, or of four the upper of
    // the two in the middle. Each list holds at least one value, as this run is started only with
    // a count above 0.
    std::sort(hits.begin(), hits.end());
    std::sort(misses.begin(), misses.end());
    std::printf("lookup of the last record in the .exe: %.1f ms (median of %d)\n",
                hits[hits.size() / 2], o.bench);
    std::printf("lookup that finds nothing in the .exe: %.1f ms (median of %d)\n",
                misses[misses.size() / 2], o.bench);
    std::fflush(stdout);
}

} // namespace

// Picks one of four runs: damaged programs, benchmark, quick or full. Bad arguments end with
// status 2, apart from the status for failed checks that report.finish() gives.
int wmain(int argc, wchar_t **argv)
{
    // Must come before a window is measured. Windows gives a process that is not DPI aware scaled
    // coordinates, and the sizes would then not match the real pixels.
    makeDpiAware();

    Options o;
    std::wstring facts;
    // Accepted only as the single option with its table. In other combinations --damaged reaches
    // the loop below, which does not know it and prints the usage.
    if (argc == 3 && std::wstring(argv[1]) == L"--damaged") {
        Report report;
        damagedRun(report, windowsPath(narrow(argv[2])));
        return report.finish();
    }
    for (int i = 1; i < argc; ++i) {
        const std::wstring a = argv[i];
        // An option that needs a value but stands last matches none of the branches and ends in
        // the usage message, so argv is not read past its end.
        const bool hasValue = i + 1 < argc;
        if (a == L"--facts" && hasValue)
            facts = windowsPath(narrow(argv[++i]));
        else if (a == L"--dpi" && hasValue)
            o.dpi = _wtoi(argv[++i]);
        else if (a == L"--shots" && hasValue)
            o.shots = windowsPath(narrow(argv[++i]));
        else if (a == L"--bench" && hasValue)
            o.bench = _wtoi(argv[++i]);
        else if (a == L"--quick")
            o.quick = true;
        else {
            std::fprintf(stderr, "usage: score-query-driver --facts FILE [--dpi N] [--shots DIR] "
                                 "[--bench N | --quick]\n"
                                 "       score-query-driver --damaged TABLE\n");
            return 2;
        }
    }
    Report report;
    std::string error;
    if (facts.empty() || !readFacts(facts, &o, &error)) {
        // readFacts gives a reason whenever it fails, so an empty error here means that --facts
        // was not given.
        report.check(false, "read the build's facts", error.empty() ? "no --facts" : error);
        return report.finish();
    }
    // Session keeps only a reference to this, so it has to stay alive until the last run is over.
    const RosterCsv roster = RosterCsv::read(o.roster);
    if (!report.check(roster.error.empty(), "read the roster CSV the program was built on",
                      roster.error))
        return report.finish();

    Session session(report, o, roster);
    // The benchmark and the quick run return before the DPI check below, so they can be used
    // whatever DPI the session runs at.
    if (o.bench > 0) {
        session.benchRun();
        return report.finish();
    }
    if (o.quick) {
        session.quickRun();
        return report.finish();
    }
    const std::string dpi = std::to_string(o.dpi) + " dpi";
    // A mismatch is reported but does not stop the run. Expected places are worked out from o.dpi,
    // so this line explains the position failures that would follow.
    report.check(systemDpi() == o.dpi, "the session runs at " + dpi, std::to_string(systemDpi()));
    report.setPrefix("[" + dpi + "] ");
    session.mainRun();
    // Each way of closing ends the program, so closeRun starts a new one every time, under a
    // prefix such as "[96 dpi, Alt+F4] ".
    for (const char *how : {"WM_CLOSE", "SC_CLOSE", "Alt+F4"}) {
        report.setPrefix("[" + dpi + ", " + how + "] ");
        session.closeRun(how);
    }
    // Cleared so that nothing printed from here on carries the label of the last closing run.
    report.setPrefix({});
    return report.finish();
}
