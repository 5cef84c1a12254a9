// What the Windows program must show, written out here from the form's
// design rather than taken from the program's own tables, so that a slip in
// either is caught. Places are twips in Form1's client area; control ids are
// 1000 + the control's place in the tab order.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace driver::design {

inline constexpr std::wstring_view kForm1Class = L"ScoreQueryForm1";
inline constexpr std::wstring_view kForm2Class = L"ScoreQueryForm2";
inline constexpr std::wstring_view kCaption =
    L"2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件";
inline constexpr std::wstring_view kForm2Caption = L"软件使用说明";
inline constexpr std::wstring_view kNotFound = L"身份证号或准考证号错误，请重新输入！";
inline constexpr std::wstring_view kOk = L"确定";
inline constexpr std::wstring_view kAbsent = L"缺考";
inline constexpr std::wstring_view kAbsentShownAs = L"0";

inline constexpr int kClientWidth = 9090;
inline constexpr int kClientHeight = 5025;
inline constexpr int kTimerMs = 50;

enum class Kind { Edit, Static, Button };

struct Control
{
    int id;
    const char *name;
    Kind kind;
    std::wstring_view caption; // empty for text boxes
    int left, top, width, height;
    bool inEntryState;  // shown while numbers are typed
    bool inResultState; // shown with a found record
};

inline constexpr int kText1 = 1000; // Text1(i) is kText1 + i
inline constexpr int kCommand1 = 1008;
inline constexpr int kCommand2 = 1009;
inline constexpr int kCommand3 = 1010;
inline constexpr int kLabel5 = 1011;
inline constexpr int kLabel6 = 1012;
inline constexpr int kLabel7 = 1013;
inline constexpr int kCommand4 = 1015;

inline constexpr std::array<Control, 16> kControls = {{
    {1000, "Text1(0)", Kind::Edit, L"", 3480, 1320, 3615, 495, true, true},
    {1001, "Text1(1)", Kind::Edit, L"", 3480, 1920, 3615, 495, true, true},
    {1002, "Text1(2)", Kind::Edit, L"", 3480, 2520, 3615, 495, false, true},
    {1003, "Text1(3)", Kind::Edit, L"", 3480, 3120, 3615, 495, false, true},
    {1004, "Label1", Kind::Static, L"身份证号：", 1560, 1320, 1815, 495, true, true},
    {1005, "Label2", Kind::Static, L"准考证号：", 1560, 1920, 1815, 495, true, true},
    {1006, "Label3", Kind::Static, L"姓    名：", 1560, 2520, 1815, 495, false, true},
    {1007, "Label4", Kind::Static, L"成    绩：", 1560, 3120, 1815, 495, false, true},
    {1008, "Command1", Kind::Button, L"继续查询", 1680, 3960, 2295, 615, false, true},
    {1009, "Command2", Kind::Button, L"退    出", 5040, 3960, 2295, 615, false, true},
    {1010, "Command3", Kind::Button, L"确    定", 2760, 2880, 3255, 615, true, false},
    {1011, "Label5", Kind::Static,
     L"2024年霁县教育系统部分学校公开招聘教师                笔试成绩", 720, 240, 7815, 975, true,
     true},
    {1012, "Label6", Kind::Static, L"*", 7200, 1320, 735, 375, true, true},
    {1013, "Label7", Kind::Static, L"*", 7200, 1920, 735, 375, true, true},
    {1014, "Label8", Kind::Static, L"霁县事业单位公开招聘工作领导小组办公室制", 3240, 4680, 5775,
     375, true, true},
    {1015, "Command4", Kind::Button, L"软件使用说明", 8760, 1560, 375, 1575, true, true},
}};

// Where Tab takes the focus from Text1(0), round to it again.
inline constexpr std::array<int, 4> kEntryTabOrder = {1001, 1010, 1015, 1000};
inline constexpr std::array<int, 7> kResultTabOrder = {1001, 1002, 1003, 1008, 1009, 1015, 1000};

// Form2's label, in the panel's client area.
inline constexpr int kForm2LabelId = 2000;
inline constexpr int kForm2LabelLeft = 360, kForm2LabelTop = 480;
inline constexpr int kForm2LabelWidth = 3975, kForm2LabelHeight = 4575;

inline std::wstring instructions(std::wstring_view phone)
{
    std::wstring s = L"软件使用说明：\r\n"
                     L"1、本软件只能查询2024年霁县教育系统部分学校公开招聘教师笔试成绩。\r\n"
                     L"2、查询时，必须输入准考证号和身份证号，二者缺一不可。\r\n"
                     L"3、身份证号如有字母，请输入大写字母。\r\n"
                     L"在查询过程中，如有疑问请致电";
    s += phone;
    s += L"。";
    return s;
}

} // namespace driver::design
