// Every text the windows show, exactly as designed: captions, the heading,
// the not-found prompt, the absent marker and the score shown for it, the
// message for a lookup that
// could not get its memory, the instructions with the office's phone number,
// and the names screen readers announce. Spaces inside captions are ASCII
// and align them; colons are full-width.
#pragma once

#include <string>
#include <string_view>

namespace form {

// The two values of each build that the form shows.
struct BuildTexts
{
    std::u16string appTitle;     // caption of the not-found message box
    std::u16string contactPhone; // end of the instructions text
};

namespace texts {

inline constexpr std::u16string_view kForm1Caption =
    u"2024年霁县教育系统部分学校公开招聘教师笔试成绩查询软件";
// Sixteen ASCII spaces: the label wraps inside them, "笔试成绩" on line two.
inline constexpr std::u16string_view kHeading =
    u"2024年霁县教育系统部分学校公开招聘教师                笔试成绩";
inline constexpr std::u16string_view kHeadingFirstLine = u"2024年霁县教育系统部分学校公开招聘教师";
inline constexpr std::u16string_view kHeadingSecondLine = u"笔试成绩";
inline constexpr std::u16string_view kLabel1 = u"身份证号：";
inline constexpr std::u16string_view kLabel2 = u"准考证号：";
inline constexpr std::u16string_view kLabel3 = u"姓    名：";
inline constexpr std::u16string_view kLabel4 = u"成    绩：";
inline constexpr std::u16string_view kAsterisk = u"*";
inline constexpr std::u16string_view kCredit = u"霁县事业单位公开招聘工作领导小组办公室制";
inline constexpr std::u16string_view kCommand1 = u"继续查询";
inline constexpr std::u16string_view kCommand2 = u"退    出";
inline constexpr std::u16string_view kCommand3 = u"确    定";
inline constexpr std::u16string_view kCommand4 = u"软件使用说明";

inline constexpr std::u16string_view kNotFoundPrompt = u"身份证号或准考证号错误，请重新输入！";
inline constexpr std::u16string_view kAbsentMarker = u"缺考";
inline constexpr std::u16string_view kAbsentShownAs = u"0";
// A found score as the form shows it: the absent marker as "0", any other
// exactly as stored.
constexpr std::u16string_view shownScore(std::u16string_view stored)
{
    return stored == kAbsentMarker ? kAbsentShownAs : stored;
}
// Not the candidate's fault; shown in place of the not-found box.
inline constexpr std::u16string_view kOutOfMemory =
    u"查询未能完成：计算机可用内存不足，请关闭其他程序后重试。";
// The OK button of the message boxes.
inline constexpr std::u16string_view kOk = u"确定";
// The program's payload (the sealed roster and the texts stamped in with it)
// is missing, cut short or altered: said at start, captioned with
// kForm1Caption since the title is in the payload, and nothing more is done.
inline constexpr std::u16string_view kDamagedProgram = u"本程序文件不完整或已损坏，请重新下载。";

inline constexpr std::u16string_view kForm2Caption = u"软件使用说明";

// The five lines of the panel, CR LF between them, none after the last.
std::u16string instructions(std::u16string_view contactPhone);

// Screen readers hear the captions without colons and alignment spaces.
inline constexpr std::u16string_view kRequired = u"必填";
inline constexpr std::u16string_view kText1Names[4] = {u"身份证号", u"准考证号", u"姓名", u"成绩"};
// A caption without its alignment spaces and full-width colon.
std::u16string accessibleName(std::u16string_view caption);

} // namespace texts
} // namespace form
