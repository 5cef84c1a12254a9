// The designed form: every control of Form1 in tab order with its kind,
// caption, place and size in twips, font and colour; the controls that only
// the result state shows; Form1's client area and timer; Form2's designed
// size and its label. The Qt and Win32 windows and the web page are built
// from these tables and nothing else: this is the one place where the
// design's geometry stands. Twips are 1/1440 inch, 15 to a pixel at 96 dpi.
#pragma once

#include "app/form/Texts.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace form {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr double kPointsPerInch = 72.0;

// A designed place and size, in twips, relative to the client area.
struct Place
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

enum class Face : std::uint8_t { Song, Hei };

// Simplified Chinese (GB2312), the character set of every font of the form.
inline constexpr int kGb2312Charset = 134;

struct Font
{
    Face face = Face::Song;
    double points = 0;
    int weight = 400; // 400 regular, 700 bold

    friend constexpr bool operator==(const Font &, const Font &) = default;
};

constexpr std::u16string_view faceName(Face face)
{
    return face == Face::Song ? u"宋体" : u"黑体";
}

struct Colour
{
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// The only colour the form sets: the heading and the two asterisks.
inline constexpr Colour kRed{255, 0, 0};

// Form1's controls, numbered in tab order.
enum class Control : std::uint8_t {
    Text1_0,
    Text1_1,
    Text1_2,
    Text1_3,
    Label1,
    Label2,
    Label3,
    Label4,
    Command1,
    Command2,
    Command3,
    Label5,
    Label6,
    Label7,
    Label8,
    Command4,
};
inline constexpr int kControlCount = 16;

enum class Kind : std::uint8_t { TextBox, Label, Button };

struct ControlDesign
{
    Control id = Control::Text1_0;
    Kind kind = Kind::TextBox;
    std::string_view name;       // "Text1(0)", "Command3", ...
    std::u16string_view caption; // empty for text boxes
    Place place;
    Font font;
    bool red = false;
};

inline constexpr int kForm1ClientWidth = 9090;
inline constexpr int kForm1ClientHeight = 5025;
inline constexpr Font kForm1Font{Face::Song, 18.0, 400};
inline constexpr int kTimer1IntervalMs = 50;

namespace detail {
inline constexpr Font kHeadingFont{Face::Hei, 18.75, 700};
inline constexpr Font kAsteriskFont{Face::Hei, 18.0, 700};
inline constexpr Font kCreditFont{Face::Song, 14.25, 400};
inline constexpr Font kCommand4Font{Face::Song, 12.0, 400};
} // namespace detail

inline constexpr std::array<ControlDesign, kControlCount> kForm1Controls = {{
    {Control::Text1_0, Kind::TextBox, "Text1(0)", u"", {3480, 1320, 3615, 495}, kForm1Font},
    {Control::Text1_1, Kind::TextBox, "Text1(1)", u"", {3480, 1920, 3615, 495}, kForm1Font},
    {Control::Text1_2, Kind::TextBox, "Text1(2)", u"", {3480, 2520, 3615, 495}, kForm1Font},
    {Control::Text1_3, Kind::TextBox, "Text1(3)", u"", {3480, 3120, 3615, 495}, kForm1Font},
    {Control::Label1, Kind::Label, "Label1", texts::kLabel1, {1560, 1320, 1815, 495}, kForm1Font},
    {Control::Label2, Kind::Label, "Label2", texts::kLabel2, {1560, 1920, 1815, 495}, kForm1Font},
    {Control::Label3, Kind::Label, "Label3", texts::kLabel3, {1560, 2520, 1815, 495}, kForm1Font},
    {Control::Label4, Kind::Label, "Label4", texts::kLabel4, {1560, 3120, 1815, 495}, kForm1Font},
    {Control::Command1,
     Kind::Button,
     "Command1",
     texts::kCommand1,
     {1680, 3960, 2295, 615},
     kForm1Font},
    {Control::Command2,
     Kind::Button,
     "Command2",
     texts::kCommand2,
     {5040, 3960, 2295, 615},
     kForm1Font},
    {Control::Command3,
     Kind::Button,
     "Command3",
     texts::kCommand3,
     {2760, 2880, 3255, 615},
     kForm1Font},
    {Control::Label5,
     Kind::Label,
     "Label5",
     texts::kHeading,
     {720, 240, 7815, 975},
     detail::kHeadingFont,
     true},
    {Control::Label6,
     Kind::Label,
     "Label6",
     texts::kAsterisk,
     {7200, 1320, 735, 375},
     detail::kAsteriskFont,
     true},
    {Control::Label7,
     Kind::Label,
     "Label7",
     texts::kAsterisk,
     {7200, 1920, 735, 375},
     detail::kAsteriskFont,
     true},
    {Control::Label8,
     Kind::Label,
     "Label8",
     texts::kCredit,
     {3240, 4680, 5775, 375},
     detail::kCreditFont},
    {Control::Command4,
     Kind::Button,
     "Command4",
     texts::kCommand4,
     {8760, 1560, 375, 1575},
     detail::kCommand4Font},
}};

// What the result state adds to the entry state: the name and score rows
// and the two buttons that replace Command3.
inline constexpr std::array<Control, 6> kResultControls = {
    Control::Text1_2, Control::Text1_3,  Control::Label3,
    Control::Label4,  Control::Command1, Control::Command2,
};

constexpr bool isResultControl(Control c)
{
    for (Control r : kResultControls)
        if (r == c)
            return true;
    return false;
}

constexpr const ControlDesign &design(Control c)
{
    return kForm1Controls[static_cast<std::size_t>(c)];
}

// Text1(index) for index 0 to 3.
constexpr Control text1(int index)
{
    return static_cast<Control>(static_cast<int>(Control::Text1_0) + index);
}

// Form2: designed client area (Load replaces it before the panel is shown)
// and its one label, which keeps its size whatever the panel's.
inline constexpr Place kForm2Client{0, 0, 4680, 5190};
inline constexpr Place kForm2Label1{360, 480, 3975, 4575};
inline constexpr Font kForm2Label1Font{Face::Song, 14.25, 400};

// 20 twips to a point: 18 pt is 360 twips, 24 pixels at 96 dpi.
constexpr double pointsToTwips(double points)
{
    return points * kTwipsPerInch / kPointsPerInch;
}

} // namespace form
