// What the windows must show, written out here from the form's design rather
// than taken from the program's own tables (app/form), so that a slip in
// either is caught: the texts, Form1's client area and every control in tab
// order with its kind, caption, place and size, font, colour and the states
// it is shown in; the tab orders of both states; Form2's label and where the
// panel docks; Timer1. Plain C++ with no toolkit, for the Qt tests and the
// Windows driver alike. Places are twips (1/1440 inch, 15 to a pixel at
// 96 dpi) in the client area.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace testsupport::design {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr int kTwipsPerPoint = 20;

inline constexpr std::u16string_view kForm1Caption =
    u"2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件";
inline constexpr std::u16string_view kForm2Caption = u"软件使用说明";
inline constexpr std::u16string_view kNotFoundPrompt = u"身份证号或准考证号错误，请重新输入！";
// The message box's one button.
inline constexpr std::u16string_view kOk = u"确定";
// What a program whose payload is missing or damaged says, in a box
// captioned with Form1's caption, before it ends with exit status 1.
inline constexpr std::u16string_view kDamagedProgram = u"本程序文件不完整或已损坏，请重新下载。";
inline constexpr std::u16string_view kAbsentMarker = u"缺考";
inline constexpr std::u16string_view kAbsentShownAs = u"0";

inline constexpr int kForm1ClientWidth = 9090;
inline constexpr int kForm1ClientHeight = 5025;
inline constexpr int kTimer1IntervalMs = 50;

struct Place
{
    int left, top, width, height;
};

enum class Face { Song, Hei };

constexpr std::u16string_view faceName(Face f)
{
    return f == Face::Song ? u"宋体" : u"黑体";
}

inline constexpr int kRegular = 400;
inline constexpr int kBold = 700;

struct Font
{
    Face face;
    double points;
    int weight;
};

struct Colour
{
    std::uint8_t red, green, blue;
};

// The heading and the two asterisks; everything else in the system's colours.
inline constexpr Colour kRed{255, 0, 0};

enum class Kind { TextBox, Label, Button };

// When a control is shown: Form1 starts in the entry state, and a found
// record switches it to the result state.
enum class Shown { Always, Entry, Result };

struct Control
{
    std::string_view name;
    Kind kind;
    std::u16string_view caption; // empty for text boxes
    Place place;
    Font font;
    Shown shown;
    bool red = false;

    constexpr bool inEntryState() const { return shown != Shown::Result; }
    constexpr bool inResultState() const { return shown != Shown::Entry; }
};

inline constexpr Font kSong18{Face::Song, 18.0, kRegular};
inline constexpr Font kHeadingFont{Face::Hei, 18.75, kBold};
inline constexpr Font kAsteriskFont{Face::Hei, 18.0, kBold};
inline constexpr Font kCreditFont{Face::Song, 14.25, kRegular};
inline constexpr Font kCommand4Font{Face::Song, 12.0, kRegular};

// In tab order: a control's place here is its TabIndex.
// clang-format off
inline constexpr std::array<Control, 16> kControls = {{
    {"Text1(0)", Kind::TextBox, u"", {3480, 1320, 3615, 495}, kSong18, Shown::Always},
    {"Text1(1)", Kind::TextBox, u"", {3480, 1920, 3615, 495}, kSong18, Shown::Always},
    {"Text1(2)", Kind::TextBox, u"", {3480, 2520, 3615, 495}, kSong18, Shown::Result},
    {"Text1(3)", Kind::TextBox, u"", {3480, 3120, 3615, 495}, kSong18, Shown::Result},
    {"Label1", Kind::Label, u"身份证号：", {1560, 1320, 1815, 495}, kSong18, Shown::Always},
    {"Label2", Kind::Label, u"准考证号：", {1560, 1920, 1815, 495}, kSong18, Shown::Always},
    {"Label3", Kind::Label, u"姓    名：", {1560, 2520, 1815, 495}, kSong18, Shown::Result},
    {"Label4", Kind::Label, u"成    绩：", {1560, 3120, 1815, 495}, kSong18, Shown::Result},
    {"Command1", Kind::Button, u"继续查询", {1680, 3960, 2295, 615}, kSong18, Shown::Result},
    {"Command2", Kind::Button, u"退    出", {5040, 3960, 2295, 615}, kSong18, Shown::Result},
    {"Command3", Kind::Button, u"确    定", {2760, 2880, 3255, 615}, kSong18, Shown::Entry},
    {"Label5", Kind::Label, u"2024年霁县教育系统部分学校公开招聘教师                笔试成绩",
     {720, 240, 7815, 975}, kHeadingFont, Shown::Always, true},
    {"Label6", Kind::Label, u"*", {7200, 1320, 735, 375}, kAsteriskFont, Shown::Always, true},
    {"Label7", Kind::Label, u"*", {7200, 1920, 735, 375}, kAsteriskFont, Shown::Always, true},
    {"Label8", Kind::Label, u"霁县事业单位公开招聘工作领导小组办公室制",
     {3240, 4680, 5775, 375}, kCreditFont, Shown::Always},
    {"Command4", Kind::Button, u"软件使用说明", {8760, 1560, 375, 1575}, kCommand4Font,
     Shown::Always},
}};
// clang-format on

// Places in kControls.
inline constexpr int kText1 = 0;  // Text1(i) is kText1 + i
inline constexpr int kLabel1 = 4; // Label1 to Label4 name Text1(0) to Text1(3)
inline constexpr int kCommand1 = 8;
inline constexpr int kCommand2 = 9;
inline constexpr int kCommand3 = 10;
inline constexpr int kLabel5 = 11;
inline constexpr int kLabel6 = 12;
inline constexpr int kLabel7 = 13;
inline constexpr int kLabel8 = 14;
inline constexpr int kCommand4 = 15;

// Where Tab takes the focus from Text1(0), round to it again.
inline constexpr std::array<int, 4> kEntryTabOrder = {kText1 + 1, kCommand3, kCommand4, kText1};
inline constexpr std::array<int, 7> kResultTabOrder = {
    kText1 + 1, kText1 + 2, kText1 + 3, kCommand1, kCommand2, kCommand4, kText1};

// Form2's one label, in the panel's client area; it keeps this size
// whatever the panel's.
inline constexpr std::string_view kForm2LabelName = "Label1";
inline constexpr Place kForm2Label{360, 480, 3975, 4575};
inline constexpr Font kForm2LabelFont{Face::Song, 14.25, kRegular};

// An outer rectangle, frame included, in any unit.
struct Rect
{
    double left, top, width, height;
};

// Where the panel belongs beside Form1: Load makes it half Form1's width and
// its full height, and each tick of Timer1 puts it against Form1's right
// edge, tops aligned.
constexpr Rect dockedPanel(Rect form1)
{
    return {form1.left + form1.width, form1.top, form1.width / 2, form1.height};
}

// The five lines of the panel, CR LF between them.
inline std::u16string instructions(std::u16string_view phone)
{
    std::u16string s = u"软件使用说明：\r\n"
                       u"1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。\r\n"
                       u"2、查询时，必须输入准考证号和身份证号，二者缺一不可。\r\n"
                       u"3、身份证号如有字母，请输入大写字母。\r\n"
                       u"在查询过程中，如有疑问请致电";
    s += phone;
    s += u"。";
    return s;
}

} // namespace testsupport::design
