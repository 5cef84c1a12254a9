/*
 * Builds the clerk's window, gathers its fields into a release request and runs the release on a
 * worker thread while the window stays responsive. Choosing a file runs openFile, which reads it
 * and refills the preview, the findings and the estimate; make() reads the same file again, checks
 * the values and starts the worker. The worker touches no control: its Reporter queues rows under
 * m_lock, moves atomic counters and posts messages, which handle() turns into drainEvents() and
 * finished(), while a timer reads the counters. Separate threads time each strength once and store
 * the result in m_derivation under the same lock. Threads are joined before what they use goes
 * away, in finished(), closeAsked() or the destructor.
 */
#include "tools/maker/MakerWindow.h"

#include "app/win32/Dpi.h"
#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"
#include "roster/intake/Workers.h"
#include "tools/common/Files.h"
#include "tools/common/Platform.h"
#include "tools/maker/MakerControls.h"
#include "tools/maker/Signing.h"
#include "tools/maker/WinText.h"
#include "tools/release/Texts.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace maker {

namespace {

namespace ids = controls;
namespace rel = roster::release;
using roster::fill;

// Posted by the worker: events are waiting, the release has ended, an
// estimate has been measured.
constexpr UINT kEventsWaiting = WM_APP + 1;
// Posted after m_outcome has been stored, so finished() can rely on finding it there.
constexpr UINT kReleaseEnded = WM_APP + 2;
// Its handler clears m_timing, which lets the next measurement start.
constexpr UINT kEstimateReady = WM_APP + 3;
constexpr UINT_PTR kTickTimer = 1;
// A few updates a second: the workers only count, the timer shows.
constexpr UINT kTickMs = 250;

// Layout at 96 dpi, scaled to the window's DPI.
constexpr int kMargin = 12;
constexpr int kGap = 8;
constexpr int kLine = 23;     // an edit's or button's height
constexpr int kRow = 29;      // from one row to the next
constexpr int kTwoLines = 36; // a static of two lines
constexpr int kThreeLines = 52;
constexpr int kLeftLabel = 76;
constexpr int kRightLabel = 128;
constexpr int kButton = 96;
// The lists take the height left above their buttons, and at least this much. At 96 dpi with a
// client area 680 high, the rows above end at 440, which leaves 680 - 12 - 23 - 8 - 440 = 197.
constexpr int kMinListHeight = 96;
// Used twice: WM_GETMINMAXINFO stops the clerk from dragging the window smaller, and layout()
// computes with at least this size even when the client area is smaller.
constexpr SIZE kMinClient = {900, 560};
constexpr SIZE kStartClient = {1000, 680};

constexpr std::wstring_view kSeedNote =
    L"种子保存在本工具旁的「发布工具设置.txt」里。看到种子的人能比出两次发布之间名单改了什么："
    L"这个文件只给负责发布的人看，不要随程序发出去。";
// Goes into the result text when the release was made without a certificate; a signed release
// shows its signing notes instead.
constexpr std::wstring_view kUnsigned =
    L"score-query.exe 没有签名：考生运行它时，Windows 会提示“Windows 已保护你的电脑”，"
    L"部署指南里写了考生该怎么做（点“更多信息”，再点“仍要运行”）。";

// Joins lines for a multi-line edit control, which breaks lines only at CR LF. Each line gets its
// own ending, the last included; an empty list gives an empty text.
std::wstring lines(const std::vector<std::string> &list)
{
    std::wstring text;
    for (const std::string &line : list)
        text += wide(line) + L"\r\n";
    return text;
}

// A path as Explorer shows it: backslashes.
std::wstring shownPath(std::string_view path)
{
    std::wstring text = wide(path);
    std::replace(text.begin(), text.end(), L'/', L'\\');
    return text;
}

// The folder part of a UTF-8 path, again in UTF-8: "D:/a/b.csv" gives "D:/a", and a bare file name
// gives an empty text. It goes through u8string() because string() on Windows would convert to the
// ANSI code page and could lose Chinese characters.
std::string folderOf(const std::string &file)
{
    const std::filesystem::path p = roster::tools::pathOf(file);
    const std::u8string parent = p.parent_path().u8string();
    return std::string(parent.begin(), parent.end());
}

// The error_code overload makes an unreachable drive or a malformed path count as "no file"
// instead of throwing.
bool isFile(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(roster::tools::pathOf(path), ec);
}

// What a seed is made of: letters and digits, as values::seedProblem takes.
std::string freshSeed()
{
    // 16 random bytes become 32 hex digits, that is 128 bits of randomness.
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    std::string seed;
    for (const unsigned char b : bytes)
        seed += roster::upperHex(b, 2);
    // Lowers only A to F; the digits stay. The byte 0x3F comes in as "3F" and ends as "3f".
    for (char &c : seed)
        if (c >= 'A' && c <= 'F')
            c = char(c - 'A' + 'a');
    return seed;
}

} // namespace

// Told by the release from the worker thread: rows are queued and the window
// is woken once per batch; progress only moves counters, which the window's
// timer reads.
class MakerWindow::Reporter : public rel::Reporter
{
public:
    // Holds a reference, so the window must outlive the worker; the window's destructor joins the
    // worker for that reason.
    explicit Reporter(MakerWindow &window)
        : m_window(window)
    {}

    // Turns a line into a row of the findings list, its place and level chosen by the tone. Only a
    // Failure line is also kept as the failure text, which finished() shows beside the outcome.
    void said(std::string_view line, rel::Tone tone) override
    {
        Row row;
        switch (tone) {
        case rel::Tone::Report:
            row = {L"发布", L"提示", wide(line)};
            break;
        case rel::Tone::Failure:
            row = {L"发布", L"错误", wide(line)};
            break;
        case rel::Tone::FileLine:
            row = {L"名单文件", L"错误", wide(line)};
            break;
        case rel::Tone::FileSummary:
            return; // the count shows it already
        }
        push(std::move(row), tone == rel::Tone::Failure ? std::string(line) : std::string());
    }
    // Passes no failure text: when a release fails through findings alone, finished() sees an
    // empty failure and points the clerk to the list.
    void found(const roster::Finding &finding, bool spreadsheet) override
    {
        push({wide(rel::findingPosition(finding, spreadsheet)),
              wide(roster::severityName(finding.severity)), wide(finding.message)},
             {});
    }
    // The stage is stored last and tick() reads it first. A tick that sees the new stage therefore
    // also sees the restarted clock and counters, not the old stage's counts.
    void stageStarted(rel::Stage stage) override
    {
        m_stageStart = std::chrono::steady_clock::now().time_since_epoch().count();
        m_done = 0;
        m_total = 0;
        m_stage = int(stage);
    }
    void progressed(rel::Stage, std::size_t done, std::size_t total) override
    {
        // Workers finish out of order: keep the highest count.
        std::size_t seen = m_done;
        // Raises the count without a lock. Say m_done is 5 and this call brings 7 while another
        // thread stores 9: the exchange fails, seen becomes 9, 7 > 9 is false and the loop ends
        // with 9 kept. A spurious failure of the weak exchange just goes round again.
        while (done > seen && !m_done.compare_exchange_weak(seen, done)) {
        }
        m_total = total;
    }

    rel::Stage stage() const { return rel::Stage(m_stage.load()); }
    std::size_t done() const { return m_done; }
    std::size_t total() const { return m_total; }
    // Seconds since stageStarted(), from the steady clock, so a change of the PC's time does not
    // disturb the remaining time that tick() derives from it.
    double stageSeconds() const
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch().count();
        return std::chrono::duration<double>(
                   std::chrono::steady_clock::duration(now - m_stageStart))
            .count();
    }

private:
    // Queues a row and posts a wake-up only when the queue was empty. drainEvents() empties the
    // queue in one go, so 500 rows pushed before it runs cost one message, and the first row after
    // it posts the next.
    void push(Row row, std::string failure)
    {
        bool wake = false;
        {
            const std::lock_guard<std::mutex> guard(m_window.m_lock);
            wake = m_window.m_events.rows.empty();
            m_window.m_events.rows.push_back(std::move(row));
            // A later failure replaces an earlier one; an empty text leaves the stored one alone.
            if (!failure.empty())
                m_window.m_events.failure = std::move(failure);
        }
        // Posted after the lock is released, so the window thread does not wake only to wait for
        // it.
        if (wake)
            PostMessageW(m_window.m_window, kEventsWaiting, 0, 0);
    }

    MakerWindow &m_window;
    // These four are written on the release's threads and read by the window's timer without
    // m_lock, hence the atomics.
    std::atomic<int> m_stage{int(rel::Stage::Checking)};
    std::atomic<std::size_t> m_done{0};
    std::atomic<std::size_t> m_total{0};
    // The clock's raw tick count, because it must be readable atomically; stageSeconds() turns it
    // back into a duration.
    std::atomic<std::chrono::steady_clock::rep> m_stageStart{
        std::chrono::steady_clock::now().time_since_epoch().count()};
};

// Defined in this file because Reporter is complete only here.
MakerWindow::MakerWindow() = default;

// Stops and joins every thread before the members go: the threads use this object, and destroying
// a joinable std::thread ends the program. The release is asked to stop through m_cancel; a timing
// thread has no such flag, so the destructor waits until its measurement is done.
MakerWindow::~MakerWindow()
{
    m_cancel = true;
    if (m_worker.joinable())
        m_worker.join();
    for (std::thread &t : m_timers)
        if (t.joinable())
            t.join();
    if (m_font)
        DeleteObject(m_font);
}

// Must succeed before create(), which names this class. A second registration of the same name in
// one process fails and returns false.
bool MakerWindow::registerClass(HINSTANCE instance)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Windows takes a system colour index plus one in place of a brush handle; such a brush needs
    // no deleting.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = ids::kWindowClass;
    return RegisterClassExW(&wc) != 0;
}

// Builds the window hidden and shows it once everything is filled in. The order matters: the DPI
// before anything scaled, the controls before fonts and layout, the saved settings before the file
// given by the caller, so that this file replaces the remembered one. Returns false only when the
// window itself cannot be created.
bool MakerWindow::create(HINSTANCE instance, const std::string &file)
{
    m_instance = instance;
    const DWORD style = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
    m_window = CreateWindowExW(WS_EX_CONTROLPARENT, ids::kWindowClass, L"成绩查询软件发布工具",
                               style, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               nullptr, nullptr, instance, this);
    if (!m_window)
        return false;
    // px() and setFonts() scale by this value, so it is set before either is used here.
    m_dpi = win32::dpi::forWindow(m_window);
    createControls();
    setFonts();
    // The first size at this monitor's DPI, centred on the work area.
    const RECT client{0, 0, px(kStartClient.cx), px(kStartClient.cy)};
    const RECT outer = win32::dpi::windowRectForClient(client, style, WS_EX_CONTROLPARENT, m_dpi);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    // On a small screen the window shrinks to the work area. Otherwise it keeps its size and is
    // centred: 1016 wide on a work area of 1920 starts 452 from the left.
    const int w = std::min<int>(outer.right - outer.left, work.right - work.left);
    const int h = std::min<int>(outer.bottom - outer.top, work.bottom - work.top);
    SetWindowPos(m_window, nullptr, work.left + (work.right - work.left - w) / 2,
                 work.top + (work.bottom - work.top - h) / 2, w, h, SWP_NOZORDER);
    // Called explicitly, because WM_SIZE comes only when the size really changes.
    layout();
    DragAcceptFiles(m_window, TRUE);
    // Needs the strengths that createControls() loaded, to select the saved one.
    restoreSettings();
    if (!file.empty())
        openFile(file, {});
    // Covers a start without any file. If openFile() has already begun a measurement, m_timing
    // makes this call return at once.
    startEstimate();
    // Gives the buttons their first state: Stop, open folder and copy sums are off until there is
    // something for them to act on.
    setBusy(false);
    ShowWindow(m_window, SW_SHOWDEFAULT);
    UpdateWindow(m_window);
    // Comes after setBusy(), which may put the focus on Make; a clerk begins with choosing the
    // file.
    SetFocus(GetDlgItem(m_window, ids::ChooseFile));
    return true;
}

int MakerWindow::px(int units) const
{
    return MulDiv(units, m_dpi, 96);
}

// Creates a child at zero size; layout() gives it its place. For a child window the menu argument
// carries the control ID. The handle joins m_all, from which setFonts() reaches every control and
// layout() sizes its batch.
HWND MakerWindow::add(int id, const wchar_t *cls, const wchar_t *text, DWORD style, DWORD exStyle)
{
    HWND control =
        CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, m_window,
                        reinterpret_cast<HMENU>(INT_PTR(id)), m_instance, nullptr);
    m_all.push_back(control);
    return control;
}

// Labels share the ID -1, so GetDlgItem cannot tell them apart; they are found by handle, through
// m_labels or m_seedNote.
HWND MakerWindow::label(const wchar_t *text)
{
    HWND control = add(-1, WC_STATICW, text, SS_LEFT);
    return control;
}

// Creates the controls once, without size or font, then fills what does not depend on a file: the
// columns, the strengths and the default title. layout(), setFonts() and restoreSettings() expect
// all of it to exist.
void MakerWindow::createControls()
{
    // Made in tab order: the spreadsheet, the values, the work, the findings,
    // the result. A label comes just before what it names, so its mnemonic
    // moves there.
    const DWORD edit = WS_TABSTOP | ES_AUTOHSCROLL;
    const DWORD button = WS_TABSTOP | BS_PUSHBUTTON;
    // Remembers which control the label names, so that layout() can place the two side by side.
    const auto labelled = [this](const wchar_t *text, int id) {
        m_labels.emplace_back(label(text), id);
    };
    labelled(L"名单文件：", ids::FilePath);
    add(ids::FilePath, WC_EDITW, L"", edit | ES_READONLY, WS_EX_CLIENTEDGE);
    add(ids::ChooseFile, WC_BUTTONW, L"选择名单(&O)…", button);
    labelled(L"工作表(&S)：", ids::Sheet);
    add(ids::Sheet, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    // SS_NOPREFIX shows an "&" in run-time text, such as a column header, as it is instead of
    // underlining the next letter.
    add(ids::Count, WC_STATICW, L"还没有选择名单文件", SS_LEFT | SS_NOPREFIX);
    labelled(L"识别的列：", ids::Columns);
    add(ids::Columns, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);
    HWND preview =
        add(ids::Preview, WC_LISTVIEWW, L"",
            WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(preview, LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER);

    labelled(L"标题(&T)：", ids::Title);
    add(ids::Title, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    labelled(L"咨询电话(&P)：", ids::Phone);
    add(ids::Phone, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    labelled(L"强度(&K)：", ids::Strength);
    add(ids::Strength, WC_COMBOBOXW, L"", WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST);
    add(ids::StrengthInfo, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);
    labelled(L"已核对的身份证号(&I)：", ids::ConfirmedIds);
    // ES_WANTRETURN makes Enter start a new line here even where the message loop handles dialog
    // keys.
    add(ids::ConfirmedIds, WC_EDITW, L"",
        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, WS_EX_CLIENTEDGE);
    labelled(L"种子(&E)：", ids::Seed);
    add(ids::Seed, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    m_seedNote = label(std::wstring(kSeedNote).c_str());
    labelled(L"输出文件夹(&U)：", ids::OutputFolder);
    add(ids::OutputFolder, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    add(ids::ChooseOutput, WC_BUTTONW, L"选择(&D)…", button);
    labelled(L"签名证书(&C)：", ids::PfxPath);
    add(ids::PfxPath, WC_EDITW, L"", edit, WS_EX_CLIENTEDGE);
    add(ids::ChoosePfx, WC_BUTTONW, L"选择(&R)…", button);
    labelled(L"证书密码(&W)：", ids::PfxPassword);
    add(ids::PfxPassword, WC_EDITW, L"", edit | ES_PASSWORD, WS_EX_CLIENTEDGE);

    add(ids::Make, WC_BUTTONW, L"制作(&M)", button);
    add(ids::Stop, WC_BUTTONW, L"停止(&X)", button);
    HWND progress = add(ids::Progress, PROGRESS_CLASSW, L"", 0);
    // The same scale that ReleaseMeter::permille() counts in, so tick() can pass its value on
    // unchanged.
    SendMessageW(progress, PBM_SETRANGE32, 0, rel::ReleaseMeter::kScale);
    add(ids::Stage, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);
    add(ids::Outcome, WC_STATICW, L"", SS_LEFT | SS_NOPREFIX);

    HWND findings =
        add(ids::Findings, WC_LISTVIEWW, L"",
            WS_TABSTOP | LVS_REPORT | LVS_NOSORTHEADER | LVS_SHOWSELALWAYS, WS_EX_CLIENTEDGE);
    ListView_SetExtendedListViewStyle(findings,
                                      LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER | LVS_EX_INFOTIP);
    add(ids::CopyFindings, WC_BUTTONW, L"复制问题(&Y)", button);
    add(ids::SaveFindings, WC_BUTTONW, L"保存问题(&V)…", button);
    // Lines wrap: the notes at the end are sentences, read to their end.
    add(ids::Result, WC_EDITW, L"",
        WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, WS_EX_CLIENTEDGE);
    add(ids::OpenFolder, WC_BUTTONW, L"打开文件夹(&L)", button);
    add(ids::CopySums, WC_BUTTONW, L"复制校验值(&H)", button);

    const auto columns = [](HWND list, std::initializer_list<std::pair<const wchar_t *, int>> cs) {
        int i = 0;
        for (const auto &[title, width] : cs) {
            LVCOLUMNW c{};
            c.mask = LVCF_TEXT | LVCF_WIDTH;
            // The structure wants a non-const pointer, but inserting only reads the title and
            // copies it.
            c.pszText = const_cast<wchar_t *>(title);
            c.cx = width;
            ListView_InsertColumn(list, i++, &c);
        }
    };
    // Their widths follow the DPI: layout() sets them.
    columns(preview, {{L"行", 0}, {L"身份证号", 0}, {L"准考证号", 0}, {L"姓名", 0}, {L"成绩", 0}});
    columns(findings, {{L"位置", 0}, {L"级别", 0}, {L"说明", 0}});

    // The strengths offered, the build's default chosen.
    m_strengths = rel::offeredStrengths();
    HWND strength = GetDlgItem(m_window, ids::Strength);
    // Added in the order of m_strengths to an unsorted combo box, so the selected index is also
    // the index into m_strengths. make(), the estimate and the settings all depend on that.
    for (const roster::values::Strength &s : m_strengths)
        SendMessageW(strength, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide(rel::strengthLabel(s)).c_str()));
    // Both numbers must match. If no offered strength does, nothing is selected and the estimate
    // methods return without doing anything.
    for (std::size_t i = 0; i < m_strengths.size(); ++i)
        if (m_strengths[i].opslimit == roster::values::kDefaultOpslimit &&
            m_strengths[i].memlimitMib == roster::values::kDefaultMemlimitMib)
            SendMessageW(strength, CB_SETCURSEL, i, 0);
    SetDlgItemTextW(m_window, ids::Title, wide(roster::values::kDefaultTitle).c_str());
    // Limits what a clerk types or pastes to 200 UTF-16 units; text set by the program is not cut.
    SendDlgItemMessageW(m_window, ids::Title, EM_SETLIMITTEXT, 200, 0);
}

// Makes the message font for the current DPI and hands it to every control. Runs at creation and
// after each DPI change, both times followed by layout(), which is why WM_SETFONT asks for no
// redraw.
void MakerWindow::setFonts()
{
    // The system's message font at this window's DPI.
    using ForDpi = BOOL(WINAPI *)(UINT, UINT, PVOID, UINT, UINT);
    // Looked up at run time because older Windows versions do not export it; linking to it
    // directly would keep the program from starting there.
    static const auto forDpi = reinterpret_cast<ForDpi>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    bool scaled = false;
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, UINT(m_dpi)))
        scaled = true;
    else
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW font = metrics.lfMessageFont;
    // Without the per-DPI call the metrics come at the system's DPI. A height of -12 on a 96 dpi
    // system becomes -18 for a window at 144 dpi.
    if (!scaled)
        font.lfHeight = MulDiv(font.lfHeight, m_dpi, win32::dpi::systemDpi());
    HFONT made = CreateFontIndirectW(&font);
    // On failure the controls keep the font they have, and m_font still owns it.
    if (!made)
        return;
    for (HWND control : m_all)
        SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(made), FALSE);
    // The old font is deleted only now, when no control uses it any more.
    if (m_font)
        DeleteObject(m_font);
    m_font = made;
    // Combo boxes size their edit part from the font; the drop-down lists
    // keep a few lines.
    for (const int id : {ids::Sheet, ids::Strength})
        SendDlgItemMessageW(m_window, id, CB_SETMINVISIBLE, 8, 0);
}

// Computes every position afresh from the client size and the DPI, so it can run at any time after
// createControls(). The right column is laid out first to its end, because its height decides how
// tall the preview on the left becomes.
void MakerWindow::layout()
{
    RECT client{};
    GetClientRect(m_window, &client);
    const int width = std::max<int>(client.right, px(kMinClient.cx));
    const int height = std::max<int>(client.bottom, px(kMinClient.cy));
    const int margin = px(kMargin);
    const int gap = px(kGap);
    const int line = px(kLine);
    const int row = px(kRow);
    const int labelDrop = px(3);
    const int button = px(kButton);
    // Two equal columns with a double gap between. At 96 dpi and a width of 1000 that is (1000 -
    // 24 - 16) / 2 = 480: the left column starts at 12, the right one at 508, and both margins are
    // 12.
    const int column = (width - 2 * margin - 2 * gap) / 2;
    const int left = margin;
    const int right = margin + column + 2 * gap;
    const int end = width - margin;

    // Moves all controls in one step, which avoids flicker. m_all.size() is only the expected
    // number.
    HDWP batch = BeginDeferWindowPos(int(m_all.size()));
    // DeferWindowPos may return a new handle, which has to replace the old one, or null on
    // failure; after null the remaining calls do nothing. A width or height below zero becomes
    // zero.
    const auto place = [&](HWND control, int x, int y, int w, int h) {
        if (batch && control)
            batch = DeferWindowPos(batch, control, nullptr, x, y, std::max(0, w), std::max(0, h),
                                   SWP_NOZORDER | SWP_NOACTIVATE);
    };
    const auto item = [this](int id) {
        return GetDlgItem(m_window, id);
    };
    // Returns null for a control without a label, which place() then skips.
    const auto labelOf = [this](int id) -> HWND {
        for (const auto &[l, named] : m_labels)
            if (named == id)
                return l;
        return nullptr;
    };
    // A row: its label, then the control up to `to`.
    const auto field = [&](int id, int x, int labelWidth, int y, int to, int h) {
        // The label sits a few pixels lower so that its text lines up with the text inside the
        // edit's border.
        place(labelOf(id), x, y + labelDrop, px(labelWidth), line);
        place(item(id), x + px(labelWidth), y, to - x - px(labelWidth), h);
    };

    // The spreadsheet, on the left.
    int y = margin;
    const int leftEnd = left + column;
    field(ids::FilePath, left, kLeftLabel, y, leftEnd - button - gap, line);
    place(item(ids::ChooseFile), leftEnd - button, y, button, line);
    y += row;
    // For a combo box the height includes the dropped-down list, hence 200 for a one-line field.
    field(ids::Sheet, left, kLeftLabel, y, left + px(kLeftLabel) + px(180), px(200));
    place(item(ids::Count), left + px(kLeftLabel) + px(180) + gap, y + labelDrop,
          leftEnd - (left + px(kLeftLabel) + px(180) + gap), line);
    y += row;
    field(ids::Columns, left, kLeftLabel, y, leftEnd, px(kTwoLines));
    y += px(kTwoLines) + gap;
    // Kept until the right column is done, since the preview's bottom edge depends on it.
    const int previewTop = y;

    // The values, on the right.
    y = margin;
    field(ids::Title, right, kRightLabel, y, end, line);
    y += row;
    field(ids::Phone, right, kRightLabel, y, end, line);
    y += row;
    field(ids::Strength, right, kRightLabel, y, end, px(200));
    y += row;
    place(item(ids::StrengthInfo), right + px(kRightLabel), y - px(2),
          end - right - px(kRightLabel), px(kTwoLines));
    y += px(kTwoLines);
    field(ids::ConfirmedIds, right, kRightLabel, y, end, px(44));
    y += px(44) + gap;
    field(ids::Seed, right, kRightLabel, y, end, line);
    y += line + px(2);
    place(m_seedNote, right + px(kRightLabel), y, end - right - px(kRightLabel), px(kThreeLines));
    y += px(kThreeLines) + px(2);
    field(ids::OutputFolder, right, kRightLabel, y, end - button - gap, line);
    place(item(ids::ChooseOutput), end - button, y, button, line);
    y += row;
    field(ids::PfxPath, right, kRightLabel, y, end - button - gap, line);
    place(item(ids::ChoosePfx), end - button, y, button, line);
    y += row;
    field(ids::PfxPassword, right, kRightLabel, y, end - button - gap, line);
    y += line + gap;
    // Ends level with the password row. At 96 dpi y is 355 here and the preview starts at 114, so
    // it is 355 - 8 - 114 = 233 high and ends at 347, like that row.
    place(item(ids::Preview), left, previewTop, column, y - gap - previewTop);

    // The work, across.
    place(item(ids::Make), left, y, button, line + px(4));
    place(item(ids::Stop), left + button + gap, y, button, line + px(4));
    place(item(ids::Progress), left + 2 * (button + gap), y + px(4),
          end - left - 2 * (button + gap), line - px(4));
    y += line + px(4) + gap;
    place(item(ids::Stage), left, y, end - left, line);
    y += line;
    place(item(ids::Outcome), left, y, end - left, line);
    y += line + px(4);

    // The findings on the left, the result on the right, their buttons under them.
    const int lists = std::max(px(kMinListHeight), height - margin - line - gap - y);
    place(item(ids::Findings), left, y, column, lists);
    place(item(ids::Result), right, y, end - right, lists);
    y += lists + gap;
    place(item(ids::CopyFindings), left, y, button + px(16), line);
    place(item(ids::SaveFindings), left + button + px(16) + gap, y, button + px(16), line);
    place(item(ids::OpenFolder), right, y, button + px(16), line);
    place(item(ids::CopySums), right + button + px(16) + gap, y, button + px(16), line);
    // Null after a failed step, and then there is no batch to finish.
    if (batch)
        EndDeferWindowPos(batch);

    // The lists' columns at this DPI; the findings' text takes what is left.
    HWND preview = item(ids::Preview);
    // One width for each column, in the order createControls() inserted them.
    int c = 0;
    for (const int w : {44, 150, 104, 72, 60})
        ListView_SetColumnWidth(preview, c++, px(w));
    HWND findings = item(ids::Findings);
    // Room for the vertical scroll bar is set aside from the start. With a column of 480 and a
    // scroll bar of 17, the text gets 480 - 154 - 4 - 17 = 305.
    ListView_SetColumnWidth(findings, 0, px(110));
    ListView_SetColumnWidth(findings, 1, px(44));
    const int used = px(110) + px(44);
    ListView_SetColumnWidth(
        findings, 2,
        std::max(px(200), column - used - px(4) - win32::dpi::systemMetric(SM_CXVSCROLL, m_dpi)));
}

// Ties the window to its object. WM_NCCREATE brings the pointer that create() passed, and it is
// stored with the window; the few messages that arrive earlier find no object and go to
// DefWindowProcW.
LRESULT CALLBACK MakerWindow::procedure(HWND window, UINT message, WPARAM w, LPARAM l)
{
    if (message == WM_NCCREATE) {
        auto *self =
            static_cast<MakerWindow *>(reinterpret_cast<CREATESTRUCTW *>(l)->lpCreateParams);
        // Set here and not only from the return value of CreateWindowExW, because handle() already
        // uses m_window for messages sent during creation.
        self->m_window = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        win32::dpi::enableNonClientScaling(window);
    }
    auto *self = reinterpret_cast<MakerWindow *>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->handle(message, w, l) : DefWindowProcW(window, message, w, l);
}

// Runs on the window's thread for every message after the object is attached. A case that returns
// has dealt with the message; one that breaks leaves it to DefWindowProcW.
LRESULT MakerWindow::handle(UINT message, WPARAM w, LPARAM l)
{
    switch (message) {
    case WM_SIZE:
        // The first WM_SIZE can come while CreateWindowExW is still running, before there are
        // controls to place.
        if (!m_all.empty())
            layout();
        return 0;
    case WM_GETMINMAXINFO: {
        auto *info = reinterpret_cast<MINMAXINFO *>(l);
        const RECT client{0, 0, px(kMinClient.cx), px(kMinClient.cy)};
        const RECT outer =
            win32::dpi::windowRectForClient(client, DWORD(GetWindowLongPtrW(m_window, GWL_STYLE)),
                                            DWORD(GetWindowLongPtrW(m_window, GWL_EXSTYLE)), m_dpi);
        // Windows wants the size of the whole window, so the smallest client area is enlarged by
        // the frame first.
        info->ptMinTrackSize = {outer.right - outer.left, outer.bottom - outer.top};
        return 0;
    }
    case win32::dpi::kWmDpiChanged: {
        // The new DPI comes first, because the fonts and the layout scale by it.
        m_dpi = HIWORD(w);
        setFonts();
        const RECT *suggested = reinterpret_cast<const RECT *>(l);
        SetWindowPos(m_window, nullptr, suggested->left, suggested->top,
                     suggested->right - suggested->left, suggested->bottom - suggested->top,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        // Needed even if the suggested rectangle has the old size and so brings no WM_SIZE.
        layout();
        return 0;
    }
    case WM_COMMAND:
        onCommand(LOWORD(w), HIWORD(w));
        return 0;
    case WM_NOTIFY: {
        // A finding's text is often wider than its column: the row's tip
        // holds all of it, with what to do.
        auto *tip = reinterpret_cast<NMLVGETINFOTIPW *>(l);
        // The ID and code are tested before any other field is read: every notification starts
        // with the header, but only this one carries the tip fields. The item index can be used on
        // m_rows because appendFindings() keeps both in step.
        if (tip->hdr.idFrom == UINT_PTR(ids::Findings) && tip->hdr.code == LVN_GETINFOTIPW &&
            tip->iItem >= 0 && std::size_t(tip->iItem) < m_rows.size() && tip->cchTextMax > 0) {
            const std::wstring &text = m_rows[std::size_t(tip->iItem)].text;
            // cchTextMax counts the closing zero as well, so at most one character fewer is
            // copied.
            const std::size_t n = std::min(text.size(), std::size_t(tip->cchTextMax - 1));
            text.copy(tip->pszText, n);
            tip->pszText[n] = L'\0';
            return 0;
        }
        break;
    }
    case WM_DROPFILES: {
        HDROP drop = reinterpret_cast<HDROP>(w);
        // Only the first of several dropped files is taken. The length comes without the closing
        // zero, so the buffer is one longer and is cut back afterwards.
        const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
        std::wstring path(std::size_t(length) + 1, L'\0');
        DragQueryFileW(drop, 0, path.data(), length + 1);
        path.resize(length);
        DragFinish(drop);
        // A drop during a release is ignored, as the choose button is disabled then; the drop
        // handle has been released either way.
        if (!m_working)
            openFile(utf8(path), {});
        return 0;
    }
    case kEventsWaiting:
        drainEvents();
        return 0;
    case kReleaseEnded:
        finished();
        return 0;
    case kEstimateReady:
        // Cleared first, or startEstimate() would return at once. The new call measures the
        // strength selected meanwhile; if that one is already known, it does nothing, so the chain
        // ends.
        m_timing = false;
        showEstimate();
        startEstimate();
        return 0;
    case WM_TIMER:
        if (w == kTickTimer)
            tick();
        return 0;
    case WM_CLOSE:
        // closeAsked() returns true only once no release is running, so the window is not
        // destroyed under a working release.
        if (closeAsked())
            DestroyWindow(m_window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(m_window, message, w, l);
}

// Push buttons are handled without looking at the code, as they send only clicks here. Combo boxes
// and edits send several notifications, so those cases test for the one they need.
void MakerWindow::onCommand(int id, int code)
{
    switch (id) {
    case ids::ChooseFile:
        chooseFile();
        break;
    case ids::Sheet:
        if (code == CBN_SELCHANGE && !m_file.empty()) {
            HWND sheet = GetDlgItem(m_window, ids::Sheet);
            const LRESULT i = SendMessageW(sheet, CB_GETCURSEL, 0, 0);
            // The combo box is filled in the order of the preview's sheets, so its index serves
            // for both.
            if (i >= 0 && m_preview && std::size_t(i) < m_preview->sheets.size())
                openFile(m_file, m_preview->sheets[std::size_t(i)]);
        }
        break;
    case ids::Strength:
        if (code == CBN_SELCHANGE) {
            showEstimate();
            startEstimate();
        }
        break;
    case ids::OutputFolder:
        // EN_CHANGE comes for the program's own text too. openFile() stores its default before
        // showing it, so the two are equal and the default stays; a folder typed by the clerk
        // differs and clears it, and openFile() then leaves that folder alone.
        if (code == EN_CHANGE &&
            utf8(windowText(GetDlgItem(m_window, ids::OutputFolder))) != m_defaultOutput)
            m_defaultOutput.clear();
        break;
    case ids::ChooseOutput:
        chooseOutput();
        break;
    case ids::ChoosePfx:
        choosePfx();
        break;
    case ids::Make:
        make();
        break;
    case ids::Stop:
        stop();
        break;
    case ids::CopyFindings:
        copyToClipboard(m_window, findingsText());
        break;
    case ids::SaveFindings:
        saveFindings();
        break;
    case ids::OpenFolder:
        // Only a finished release has a folder to show; m_outcome is empty before the first one
        // and while one is starting.
        if (m_outcome && m_outcome->ending == rel::Ending::Made)
            ShellExecuteW(m_window, L"open", shownPath(m_outcome->folder).c_str(), nullptr, nullptr,
                          SW_SHOWNORMAL);
        break;
    case ids::CopySums:
        if (m_outcome && m_outcome->ending == rel::Ending::Made)
            copyToClipboard(m_window, lines(rel::sumLines(*m_outcome)));
        break;
    default:
        break;
    }
}

// --- the spreadsheet ---------------------------------------------------------

void MakerWindow::openFile(const std::string &path, const std::string &sheet)
{
    // Compared before m_file is overwritten. Reading the same file again, for another sheet or
    // from make(), must not touch the output folder.
    const bool sameFile = path == m_file;
    m_file = path;
    SetDlgItemTextW(m_window, ids::FilePath, wide(path).c_str());
    HCURSOR was = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    roster::IntakeOptions options;
    // Taken over before m_preview is replaced: sheet may refer to a name inside the old preview,
    // as it does when the clerk picks another sheet.
    options.sheetName = sheet;
    // Reads the file on the window's thread, so the window does not respond until it is done; the
    // wait cursor shows that.
    m_preview = rel::previewFile(path, options);
    SetCursor(was);
    // The release goes beside the spreadsheet unless the office chose a place.
    HWND output = GetDlgItem(m_window, ids::OutputFolder);
    // Writes a folder only where there is none or where the tool's own default still stands. For
    // D:/名单/a.xlsx that is D:\名单\发布.
    if (!sameFile && (windowText(output).empty() || !m_defaultOutput.empty())) {
        m_defaultOutput = folderOf(path) + "/发布";
        const std::wstring shown = shownPath(roster::tools::cleanPath(m_defaultOutput));
        // Must hold exactly the shown text before SetWindowTextW runs, because the EN_CHANGE it
        // causes compares the two.
        m_defaultOutput = utf8(shown);
        SetWindowTextW(output, shown.c_str());
    }
    showPreview();
    showEstimate();
    startEstimate();
}

void MakerWindow::showPreview()
{
    // Requires m_preview to be set; openFile() does so just before calling.
    const rel::Preview &p = *m_preview;
    HWND sheet = GetDlgItem(m_window, ids::Sheet);
    SendMessageW(sheet, CB_RESETCONTENT, 0, 0);
    for (std::size_t i = 0; i < p.sheets.size(); ++i) {
        SendMessageW(sheet, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(wide(p.sheets[i]).c_str()));
        // Selecting by message sends no CBN_SELCHANGE, so this does not start another openFile().
        if (p.sheets[i] == p.sheet)
            SendMessageW(sheet, CB_SETCURSEL, i, 0);
    }
    // The same rule as in setBusy(); change both together.
    EnableWindow(sheet, p.sheets.size() > 1 && !m_working);
    SetDlgItemTextW(m_window, ids::Count, wide(rel::countText(p)).c_str());
    SetDlgItemTextW(m_window, ids::Columns, wide(rel::columnsText(p)).c_str());

    HWND list = GetDlgItem(m_window, ids::Preview);
    ListView_DeleteAllItems(list);
    int index = 0;
    for (const rel::PreviewRow &r : p.rows) {
        // In the order of the list's columns. The list copies the texts, so they need to live only
        // for this round.
        const std::wstring cells[] = {std::to_wstring(r.line), wide(r.idCard), wide(r.ticket),
                                      wide(r.name), wide(r.score)};
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t *>(cells[0].c_str());
        ListView_InsertItem(list, &item);
        for (int c = 1; c < 5; ++c)
            ListView_SetItemText(list, index, c, const_cast<wchar_t *>(cells[c].c_str()));
        ++index;
    }

    // The reason the file cannot be read comes first, then the findings, then a note on how many
    // were left out. The old list is replaced as a whole.
    std::vector<Row> rows;
    if (!p.problem.empty())
        rows.push_back({L"名单文件", L"错误", wide(p.problem)});
    for (const roster::Finding &f : p.findings)
        rows.push_back({wide(rel::findingPosition(f, p.spreadsheet)),
                        wide(roster::severityName(f.severity)), wide(f.message)});
    if (p.unlisted > 0)
        rows.push_back(
            {L"名单文件", L"提示",
             wide(fill("另有 %1 条问题没有列出：改正以上各条后再选一次文件，就会列出它们",
                       {std::to_string(p.unlisted)}))});
    setFindings(rows);
}

namespace {

// The standard open dialog for one existing file; empty when cancelled.
std::wstring chosenFile(HWND owner, const wchar_t *filter, const wchar_t *title)
{
    wchar_t path[4096] = L"";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    // Pairs of name and pattern, each ended by a zero; the literal's own closing zero makes the
    // double zero that ends the list.
    dialog.lpstrFilter = filter;
    dialog.lpstrFile = path;
    dialog.nMaxFile = DWORD(std::size(path));
    dialog.lpstrTitle = title;
    dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // Zero means cancelled or failed; callers treat both as no choice.
    return GetOpenFileNameW(&dialog) ? std::wstring(path) : std::wstring();
}

} // namespace

void MakerWindow::chooseFile()
{
    const std::wstring path = chosenFile(
        m_window, L"名单（*.xlsx；*.csv）\0*.xlsx;*.csv\0所有文件\0*.*\0", L"选择考生名单");
    if (!path.empty())
        openFile(utf8(path), {});
}

void MakerWindow::choosePfx()
{
    const std::wstring path =
        chosenFile(m_window, L"代码签名证书（*.pfx；*.p12）\0*.pfx;*.p12\0所有文件\0*.*\0",
                   L"选择代码签名证书");
    if (!path.empty())
        SetDlgItemTextW(m_window, ids::PfxPath, path.c_str());
}

// Shows the shell's folder picker. Cancelling or a failed call leaves the field as it was, and
// each interface obtained is released again. COM must be initialised on this thread.
void MakerWindow::chooseOutput()
{
    IFileOpenDialog *dialog = nullptr;
    if (FAILED(CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&dialog))))
        return;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Adds to the dialog's own options. FOS_FORCEFILESYSTEM keeps out places without a path, which
    // could not be written to.
    dialog->SetOptions(options | FOS_PICKFOLDERS | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST);
    dialog->SetTitle(L"选择放发布结果的文件夹");
    if (SUCCEEDED(dialog->Show(m_window))) {
        IShellItem *item = nullptr;
        if (SUCCEEDED(dialog->GetResult(&item))) {
            PWSTR path = nullptr;
            if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
                SetDlgItemTextW(m_window, ids::OutputFolder, path);
                // Cleared explicitly: if the clerk picks the very folder that was the default, the
                // text does not differ and onCommand() would go on treating it as the default.
                m_defaultOutput.clear();
                CoTaskMemFree(path);
            }
            item->Release();
        }
    }
    dialog->Release();
}

// --- settings and the estimate -------------------------------------------------

void MakerWindow::restoreSettings()
{
    // Empty when no settings could be read, as on a first run.
    const std::optional<rel::Settings> s =
        rel::readSettings(programFolder() + "/" + std::string(rel::kSettingsFile));
    if (!s || s->seed.empty()) {
        // A first run: a seed of its own, kept once a release is made.
        SetDlgItemTextW(m_window, ids::Seed, wide(freshSeed()).c_str());
        if (!s)
            return;
    }
    // An empty saved title leaves the default one from createControls() in place.
    if (!s->title.empty())
        SetDlgItemTextW(m_window, ids::Title, wide(s->title).c_str());
    SetDlgItemTextW(m_window, ids::Phone, wide(s->phone).c_str());
    // Kept on one line, separated by ';': shown one a line again.
    std::wstring ids;
    for (const std::string &id : roster::values::splitIdList(s->confirmedIds))
        ids += wide(id) + L"\r\n";
    // The local ids hides the namespace alias of that name, so the IDs are written with controls::
    // from here on.
    SetDlgItemTextW(m_window, controls::ConfirmedIds, ids.c_str());
    if (!s->seed.empty())
        SetDlgItemTextW(m_window, controls::Seed, wide(s->seed).c_str());
    SetDlgItemTextW(m_window, controls::OutputFolder, wide(s->output).c_str());
    HWND strength = GetDlgItem(m_window, controls::Strength);
    // The settings hold the numbers as text. If the saved strength is no longer offered, the
    // default stays selected.
    for (std::size_t i = 0; i < m_strengths.size(); ++i)
        if (std::to_string(m_strengths[i].opslimit) == s->opslimit &&
            std::to_string(m_strengths[i].memlimitMib) == s->memlimitMib)
            SendMessageW(strength, CB_SETCURSEL, i, 0);
    // A file that has been moved or deleted is passed over silently, and the clerk starts without
    // one.
    if (!s->file.empty() && isFile(s->file))
        openFile(s->file, s->sheet);
    // openFile() may just have filled in a default folder; the saved one is put back and counts as
    // the office's own choice.
    m_defaultOutput.clear();
    SetDlgItemTextW(m_window, controls::OutputFolder, wide(s->output).c_str());
}

// Measures the selected strength on a thread of its own, once per run of the program for each
// strength; later calls find it in m_derivation.
void MakerWindow::startEstimate()
{
    // One at a time, never beside a release: both would be slowed.
    if (m_timing || m_working)
        return;
    const LRESULT i = SendDlgItemMessageW(m_window, ids::Strength, CB_GETCURSEL, 0, 0);
    if (i < 0 || std::size_t(i) >= m_strengths.size())
        return;
    const roster::values::Strength strength = m_strengths[std::size_t(i)];
    const auto key = std::make_pair(strength.opslimit, strength.memlimitMib);
    // Read without the lock: while m_timing is false, no timing thread is still writing to the
    // map.
    if (m_derivation.contains(key))
        return;
    m_timing = true;
    HWND window = m_window;
    // The timing threads write their own slot and are joined at the end.
    m_timers.emplace_back([this, window, strength, key] {
        const std::optional<double> seconds = rel::timeDerivation(strength);
        {
            const std::lock_guard<std::mutex> guard(m_lock);
            // -1 stands for a measurement that could not be made. The key exists all the same, so
            // it is not tried again.
            m_derivation[key] = seconds.value_or(-1);
        }
        PostMessageW(window, kEstimateReady, 0, 0);
    });
}

// Shows one of four texts for the selected strength: still measuring when there is no entry, not
// enough memory for a negative one, the candidate's wait alone when no candidates are loaded,
// otherwise the full estimate.
void MakerWindow::showEstimate()
{
    const LRESULT i = SendDlgItemMessageW(m_window, ids::Strength, CB_GETCURSEL, 0, 0);
    if (i < 0 || std::size_t(i) >= m_strengths.size())
        return;
    const roster::values::Strength s = m_strengths[std::size_t(i)];
    std::optional<double> seconds;
    {
        // Another strength may be stored at this moment by its timing thread, so the lookup takes
        // the lock.
        const std::lock_guard<std::mutex> guard(m_lock);
        const auto it = m_derivation.find({s.opslimit, s.memlimitMib});
        if (it != m_derivation.end())
            seconds = it->second;
    }
    std::wstring text;
    if (!seconds)
        text = L"正在这台电脑上测算所需时间……";
    else if (*seconds < 0)
        text = L"这台电脑要不到这个强度所需的内存：请选一个低一些的强度，或关闭其他程序";
    else if (!m_preview || m_preview->records == 0)
        text = wide(fill("考生每次查询约需 %1；选好名单后算出制作所需时间",
                         {rel::texts::durationText(*seconds)}));
    else
        text = wide(
            rel::estimateText(rel::estimate(*seconds, m_preview->records, roster::usableCores())));
    SetDlgItemTextW(m_window, ids::StrengthInfo, text.c_str());
}

// --- the release ---------------------------------------------------------------

std::vector<MakerWindow::Row> MakerWindow::valueProblems(rel::Request &request)
{
    namespace values = roster::values;
    // Reads every field into the request and collects all problems instead of stopping at the
    // first, so the clerk can mend them in one round. The request may be used only when the
    // returned list is empty.
    std::vector<Row> rows;
    const auto text = [this](int id) {
        return utf8(windowText(GetDlgItem(m_window, id)));
    };
    // The check functions return an empty text for a good value, which adds no row.
    const auto problem = [&rows](const wchar_t *place, const std::string &message) {
        if (!message.empty())
            rows.push_back({place, L"错误", wide(message)});
    };
    if (m_file.empty())
        problem(L"名单文件", "还没有选择名单文件：请点「选择名单」，或把名单文件拖到这个窗口上");
    else if (m_preview && !m_preview->problem.empty())
        problem(L"名单文件", m_preview->problem);
    request.input = m_file;
    // The sheet the preview really read, so the release works on what the clerk sees.
    request.intake.sheetName = m_preview ? m_preview->sheet : std::string();
    request.title = text(ids::Title);
    problem(L"标题", values::titleProblem(request.title));
    request.phone = text(ids::Phone);
    problem(L"咨询电话", values::checkPhone(request.phone).message);
    request.seed = text(ids::Seed);
    problem(L"种子", values::seedProblem(request.seed, values::kOptions));
    const LRESULT i = SendDlgItemMessageW(m_window, ids::Strength, CB_GETCURSEL, 0, 0);
    if (i >= 0 && std::size_t(i) < m_strengths.size()) {
        request.opslimit = std::to_string(m_strengths[std::size_t(i)].opslimit);
        request.memlimitMib = std::to_string(m_strengths[std::size_t(i)].memlimitMib);
    }
    const std::vector<std::string> confirmed = values::splitIdList(text(ids::ConfirmedIds));
    for (std::size_t n = 0; n < confirmed.size(); ++n) {
        const std::string why = values::confirmedIdProblem(confirmed[n]);
        // Counted from 1 for the clerk. A bad number still goes into the request, but its row
        // makes make() drop the whole request.
        if (!why.empty())
            problem(L"已核对的身份证号", fill("第 %1 个号码", {std::to_string(n + 1)}) + why);
        request.intake.confirmedIds.push_back(roster::utf::fromUtf8(confirmed[n]));
    }
    request.output = text(ids::OutputFolder);
    if (request.output.empty())
        problem(L"输出文件夹", "请选择放发布结果的文件夹");
    // Without a certificate request.sign stays empty, and make() takes that as an unsigned
    // release.
    const std::string pfx = text(ids::PfxPath);
    if (!pfx.empty())
        request.sign = signerFor(pfx, windowText(GetDlgItem(m_window, ids::PfxPassword)));
    return rows;
}

// Checks everything on the window's thread, resets what the last release left behind and only then
// starts the worker. With any problem it lists the rows and returns, leaving the last outcome in
// place.
void MakerWindow::make()
{
    if (m_working)
        return;
    // The file as it is now: the office may have mended it since it was chosen.
    if (!m_file.empty())
        openFile(m_file, m_preview ? m_preview->sheet : std::string());
    rel::Request request;
    const std::vector<Row> problems = valueProblems(request);
    if (!problems.empty()) {
        // A separate list is needed: setFindings() clears m_rows before it adds, so the file's
        // findings have to be copied out first. The value problems go on top.
        std::vector<Row> rows = problems;
        rows.insert(rows.end(), m_rows.begin(), m_rows.end());
        setFindings(rows);
        SetDlgItemTextW(m_window, ids::Stage, L"请先改正下面列出的错误，再点「制作」");
        return;
    }
    request.programs = programFolder();
    // Remembered for finished(), because the request itself moves into the worker.
    m_signing = bool(request.sign);

    // The values as they were at the click. finished() saves them only if the release is made; the
    // certificate and its password are not among them.
    m_pending = {};
    m_pending.file = request.input;
    m_pending.sheet = request.intake.sheetName;
    m_pending.title = request.title;
    m_pending.phone = request.phone;
    m_pending.opslimit = request.opslimit;
    m_pending.memlimitMib = request.memlimitMib;
    m_pending.confirmedIds = utf8(windowText(GetDlgItem(m_window, ids::ConfirmedIds)));
    m_pending.output = request.output;
    m_pending.seed = request.seed;

    setFindings({});
    SetDlgItemTextW(m_window, ids::Outcome, L"");
    SetDlgItemTextW(m_window, ids::Result, L"");
    // No worker runs yet, so the shared state is reset without the lock. It must happen before the
    // thread starts.
    m_outcome.reset();
    m_events = {};
    // Without this, a release after a stopped one would be cancelled from its first step.
    m_cancel = false;
    m_meter.emplace(m_preview ? m_preview->records : 0);
    // The worker uses this object until it ends, so it may be replaced only while no release runs;
    // the test of m_working at the top sees to that.
    m_reporter = std::make_unique<Reporter>(*this);
    setBusy(true);
    SendDlgItemMessageW(m_window, ids::Progress, PBM_SETPOS, 0, 0);
    SetDlgItemTextW(m_window, ids::Stage,
                    wide(std::string(rel::stageTitle(rel::Stage::Checking)) + "……").c_str());
    SetTimer(m_window, kTickTimer, kTickMs, nullptr);
    HWND window = m_window;
    // Assigning to a thread that is still joinable would end the program; finished() has joined
    // the previous one.
    m_worker = std::thread([this, window, request = std::move(request)] {
        rel::Outcome outcome = rel::makeRelease(request, *m_reporter, &m_cancel);
        {
            // Stored before the message is posted, so finished() finds the outcome in place.
            const std::lock_guard<std::mutex> guard(m_lock);
            m_outcome = std::move(outcome);
        }
        PostMessageW(window, kReleaseEnded, 0, 0);
    });
}

// Only asks for the stop. The window stays busy until the worker has ended and finished() shows
// how; the button is disabled because asking twice adds nothing.
void MakerWindow::stop()
{
    if (!m_working)
        return;
    m_cancel = true;
    EnableWindow(GetDlgItem(m_window, ids::Stop), FALSE);
    SetDlgItemTextW(m_window, ids::Stage, L"正在停止……");
}

// Runs about four times a second during a release. Once a stop is asked for it does nothing, so
// the stopping text stays.
void MakerWindow::tick()
{
    if (!m_working || !m_reporter || !m_meter || m_cancel)
        return;
    const rel::Stage stage = m_reporter->stage();
    const std::size_t done = m_reporter->done();
    const std::size_t total = m_reporter->total();
    SendDlgItemMessageW(m_window, ids::Progress, PBM_SETPOS,
                        WPARAM(m_meter->permille(stage, done, total)), 0);
    std::string text = std::string(rel::stageTitle(stage)) + "……";
    // The meter may have no estimate yet; only the sealing and proving stages then say that one is
    // being worked out.
    if (const auto left = m_meter->remainingSeconds(stage, done, total, m_reporter->stageSeconds()))
        text += "还需约 " + rel::texts::durationText(*left);
    else if (stage == rel::Stage::Sealing || stage == rel::Stage::Proving)
        text += "正在估算所需时间";
    SetDlgItemTextW(m_window, ids::Stage, wide(text).c_str());
}

// Takes the whole queue in one swap, so the lock is not held while the list control is filled. The
// empty queue left behind makes the next push() post a wake-up.
void MakerWindow::drainEvents()
{
    Events events;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        std::swap(events, m_events);
        // The swap took the failure text as well; it is put back because finished() reads it after
        // this call.
        m_events.failure = events.failure;
    }
    appendFindings(events.rows);
}

// Ends a release on the window's thread. The worker is joined first, so no row can arrive after
// the last drain; then the controls come back, the outcome is shown and, if a release was made,
// the settings are saved.
void MakerWindow::finished()
{
    if (m_worker.joinable())
        m_worker.join();
    KillTimer(m_window, kTickTimer);
    drainEvents();
    // Uses m_outcome to decide whether the folder and checksum buttons are enabled, so the worker
    // must have stored it by now.
    setBusy(false);
    std::string failure;
    {
        const std::lock_guard<std::mutex> guard(m_lock);
        failure = m_events.failure;
    }
    const rel::Outcome &o = *m_outcome;
    std::wstring outcome;
    switch (o.ending) {
    case rel::Ending::Made: {
        SendDlgItemMessageW(m_window, ids::Progress, PBM_SETPOS, rel::ReleaseMeter::kScale, 0);
        outcome = std::wstring(ids::kOutcomeMade) + L"：" + shownPath(o.folder);
        // The insertion below needs at least files.size() + 2 lines here. With three files the
        // proof line goes in at index 5, after the first five lines.
        std::vector<std::string> report = rel::madeReport(o);
        // The proof after the files it proved.
        report.insert(report.begin() + std::ptrdiff_t(o.files.size() + 2), o.proofLine);
        std::wstring result = lines(report);
        if (m_signing)
            result += lines(o.signingNotes);
        else
            result += std::wstring(kUnsigned) + L"\r\n";
        if (o.testFixture)
            result += wide(rel::testOnlyNote()) + L"\r\n";
        SetDlgItemTextW(m_window, ids::Result, result.c_str());
        // A failed save does not undo the release; the reason is added to the outcome line.
        const std::string why =
            rel::writeSettings(programFolder() + "/" + std::string(rel::kSettingsFile), m_pending);
        if (!why.empty())
            outcome += wide(fill("；设置没有保存（%1）：下次要重新填写", {why}));
        break;
    }
    case rel::Ending::Failed:
        outcome =
            std::wstring(ids::kOutcomeFailed) + L"：" +
            (failure.empty() ? L"名单有错误，见下面列出的问题；改正后再点「制作」" : wide(failure));
        break;
    case rel::Ending::Stopped:
        outcome = std::wstring(ids::kOutcomeStopped) + L"：没有写出任何文件";
        break;
    }
    SetDlgItemTextW(m_window, ids::Outcome, outcome.c_str());
    SetDlgItemTextW(m_window, ids::Stage, L"");
    // After a made release the bar stays full; otherwise it goes back to zero.
    if (o.ending != rel::Ending::Made)
        SendDlgItemMessageW(m_window, ids::Progress, PBM_SETPOS, 0, 0);
    // No measurement starts during a release, so one that was put off is taken up here.
    startEstimate();
}

// The one place that sets m_working at the start and end of a release, and with it which controls
// can be used. Values cannot be edited while busy, so the fields keep matching the release under
// way.
void MakerWindow::setBusy(bool busy)
{
    m_working = busy;
    for (const int id : {ids::ChooseFile, ids::Title, ids::Phone, ids::Strength, ids::ConfirmedIds,
                         ids::Seed, ids::OutputFolder, ids::ChooseOutput, ids::PfxPath,
                         ids::ChoosePfx, ids::PfxPassword, ids::Make})
        EnableWindow(GetDlgItem(m_window, id), !busy);
    EnableWindow(GetDlgItem(m_window, ids::Sheet),
                 !busy && m_preview && m_preview->sheets.size() > 1);
    EnableWindow(GetDlgItem(m_window, ids::Stop), busy);
    const bool made = !busy && m_outcome && m_outcome->ending == rel::Ending::Made;
    EnableWindow(GetDlgItem(m_window, ids::OpenFolder), made);
    EnableWindow(GetDlgItem(m_window, ids::CopySums), made);
    // A disabled control that keeps the focus leaves the keyboard dead, so the focus moves to a
    // button that has just been enabled.
    if (busy)
        SetFocus(GetDlgItem(m_window, ids::Stop));
    else if (GetFocus() == nullptr || !IsWindowEnabled(GetFocus()))
        SetFocus(GetDlgItem(m_window, ids::Make));
}

// Returns true when the window may be destroyed. During a release it asks first, then cancels and
// waits for the worker.
bool MakerWindow::closeAsked()
{
    if (!m_working)
        return true;
    // The box runs its own message loop, so the release can end and finished() can run while it is
    // open. That is why the worker is tested for joinable below. "No" is the default button.
    if (MessageBoxW(m_window, L"正在制作发布，现在关闭会停止制作，不会写出任何文件。要关闭吗？",
                    L"成绩查询软件发布工具", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return false;
    // The sealing and the proof stop between records; the release removes
    // its temporary folder on the way out.
    m_cancel = true;
    HCURSOR was = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
    // Blocks the window's thread until the worker ends. The Reporter posts its messages and does
    // not send them, so it never waits for this thread in return.
    if (m_worker.joinable())
        m_worker.join();
    SetCursor(was);
    m_working = false;
    KillTimer(m_window, kTickTimer);
    return true;
}

// --- findings --------------------------------------------------------------------

void MakerWindow::setFindings(const std::vector<Row> &rows)
{
    // rows must not be m_rows itself, which is emptied here before rows is read.
    m_rows.clear();
    ListView_DeleteAllItems(GetDlgItem(m_window, ids::Findings));
    appendFindings(rows);
}

// Adds rows to m_rows and to the list control together, so that an item's index is also its index
// in m_rows. The tips depend on this, and it holds as long as rows are added only at the end.
void MakerWindow::appendFindings(const std::vector<Row> &rows)
{
    HWND list = GetDlgItem(m_window, ids::Findings);
    // Drawing is off while rows are added, which matters with hundreds of them; the list is
    // redrawn once at the end.
    SendMessageW(list, WM_SETREDRAW, FALSE, 0);
    for (const Row &r : rows) {
        const int index = int(m_rows.size());
        m_rows.push_back(r);
        LVITEMW item{};
        item.mask = LVIF_TEXT;
        item.iItem = index;
        item.pszText = const_cast<wchar_t *>(m_rows.back().place.c_str());
        ListView_InsertItem(list, &item);
        ListView_SetItemText(list, index, 1, const_cast<wchar_t *>(m_rows.back().level.c_str()));
        ListView_SetItemText(list, index, 2, const_cast<wchar_t *>(m_rows.back().text.c_str()));
    }
    SendMessageW(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
}

// One finding a line, its three parts separated by tabs, so that it pastes into spreadsheet
// columns. Used for both the clipboard and the saved file.
std::wstring MakerWindow::findingsText() const
{
    std::wstring text;
    for (const Row &r : m_rows)
        text += r.place + L"\t" + r.level + L"\t" + r.text + L"\r\n";
    return text;
}

void MakerWindow::saveFindings()
{
    // Both the suggested name going in and the chosen path coming out.
    wchar_t path[4096] = L"发现的问题.txt";
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = m_window;
    dialog.lpstrFilter = L"文本文件（*.txt）\0*.txt\0";
    dialog.lpstrFile = path;
    dialog.nMaxFile = DWORD(std::size(path));
    dialog.lpstrDefExt = L"txt";
    dialog.lpstrTitle = L"保存发现的问题";
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_EXPLORER;
    // Zero also when the clerk cancels; nothing is written then.
    if (!GetSaveFileNameW(&dialog))
        return;
    // UTF-8 with a BOM and CRLF, as Notepad reads it.
    const std::string text = "\xEF\xBB\xBF" + utf8(findingsText());
    std::string error;
    if (!roster::tools::writeFileAtomically(utf8(path), text, &error))
        MessageBoxW(m_window, wide("无法保存：" + error).c_str(), L"成绩查询软件发布工具",
                    MB_OK | MB_ICONWARNING);
}

} // namespace maker
