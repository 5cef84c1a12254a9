#include "roster/intake/CellChecks.h"

#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/Format.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Masking.h"
#include "roster/intake/Utf.h"

#include <algorithm>

namespace roster::cells {

namespace {

// Longer values are described by their length only, so one huge cell cannot
// blow up a message.
constexpr int kMaxShownChars = 40;
constexpr int kOldestBirthYear = 1900;
constexpr int kExamYear = 2024;

std::string num(long long n)
{
    return std::to_string(n);
}

// The value of a run of ASCII digits (at most a few of them).
int digitsValue(std::u16string_view digits)
{
    int v = 0;
    for (const char16_t c : digits)
        v = v * 10 + (c - u'0');
    return v;
}

bool startsWith(std::u16string_view v, std::u16string_view prefix)
{
    return v.substr(0, prefix.size()) == prefix;
}
bool endsWith(std::u16string_view v, std::u16string_view suffix)
{
    return v.size() >= suffix.size() && v.substr(v.size() - suffix.size()) == suffix;
}
bool contains(std::u16string_view v, char16_t c)
{
    return v.find(c) != std::u16string_view::npos;
}

} // namespace

std::string fieldName(int field)
{
    switch (field) {
    case IdField:
        return "身份证号";
    case TicketField:
        return "准考证号";
    case NameField:
        return "姓名";
    default:
        return "成绩";
    }
}

std::u16string fieldNameUtf16(int field)
{
    return utf::fromUtf8(fieldName(field));
}

std::string shown(int field, std::u16string_view value)
{
    const int n = characterCount(value);
    if (n > kMaxShownChars)
        return fill("（%1 个字符，过长不予显示）", {num(n)});
    switch (field) {
    case IdField:
        return "「" + utf::toUtf8(maskIdCard(value)) + "」";
    case TicketField:
        return "「" + utf::toUtf8(maskTicket(value)) + "」";
    case NameField:
        return "「" + utf::toUtf8(maskName(value)) + "」";
    default:
        return "「" + utf::toUtf8(value) + "」";
    }
}

bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiDigits(std::u16string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char16_t c) { return isAsciiDigit(c); });
}

namespace {

// The separating dots of minority names, as different input methods type them.
bool isNameDot(char32_t c)
{
    return c == 0xB7 || c == 0x2022 || c == 0x2027 || c == 0x30FB || c == 0xFF65;
}

} // namespace

// Digits, punctuation and symbols are never part of one, so no build lets
// them through.
bool mayBeInName(char32_t c)
{
    return isNameDot(c) || !isNumberPunctuationOrSymbol(c);
}

namespace {

// 3.40102E+17, 2.02403e+10: what a spreadsheet prints for a long number.
bool isScientific(std::u16string_view v)
{
    std::size_t i = 0;
    const std::size_t n = v.size();
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < n && isAsciiDigit(v[i]))
            ++i;
        return i > from;
    };
    if (!digits())
        return false;
    if (i < n && v[i] == u'.') {
        ++i;
        if (!digits())
            return false;
    }
    if (i >= n || (v[i] != u'e' && v[i] != u'E'))
        return false;
    ++i;
    if (i < n && (v[i] == u'+' || v[i] == u'-'))
        ++i;
    return digits() && i == n;
}

// 20240100101.0: a number cell formatted with decimals. Returns the tail.
std::u16string_view zeroDecimals(std::u16string_view v)
{
    const std::size_t dot = v.find(u'.');
    if (dot == std::u16string_view::npos || dot == 0 || dot == v.size() - 1 ||
        !isAsciiDigits(v.substr(0, dot)))
        return {};
    const std::u16string_view tail = v.substr(dot + 1);
    if (!std::all_of(tail.begin(), tail.end(), [](char16_t c) { return c == u'0'; }))
        return {};
    return v.substr(dot);
}

Check problem(std::string message)
{
    return {true, false, std::move(message)};
}
Check formProblem(std::string message)
{
    return {true, true, std::move(message)};
}

constexpr std::string_view kSaveAsUtf8Hint =
    "请在电子表格中另存为“CSV UTF-8（逗号分隔）”后重新导出";

// The spaces a clerk types are said by name alone; the rest by code too.
std::string spaceName(char32_t c)
{
    return c < 0x80 && csv::isWhiteSpace(c) ? invisibleName(c) : charText(c);
}

// White space, and the invisible characters that come along with text
// copied from a web page or a chat: a cell holding one is never what the
// candidate types.
Check checkInvisible(int field, std::u16string_view v)
{
    const auto fix = [](char32_t c) {
        return std::string(csv::isWhiteSpace(c) ? "；值中不应有空白字符，请删去"
                                                : "；这个字符看不见，多半是复制文字时带进来的，"
                                                  "请删去");
    };
    char32_t c = 0;
    CodePoints(v).next(&c);
    if (isInvisible(c))
        return problem(fill("%1开头有%2", {fieldName(field), spaceName(c)}) + fix(c));
    const char32_t last = lastCodePoint(v);
    if (isInvisible(last))
        return problem(fill("%1末尾有%2", {fieldName(field), spaceName(last)}) + fix(last));
    CodePoints it(v);
    for (int i = 1; it.next(&c); ++i) {
        if (isInvisible(c)) {
            return problem(
                fill("%1中间第 %2 个字符是%3", {fieldName(field), num(i), spaceName(c)}) + fix(c));
        }
    }
    return {};
}

constexpr std::string_view kTextFormatHint = "请在电子表格中把该列设为文本格式后重新导出";

// What an ID ending in 000 is checked against: never the spreadsheet.
constexpr std::string_view kIdSource = "考生的身份证或报名资料";

// "?", "？" and U+FFFD are what a save in an encoding that cannot hold a
// character leaves of it; no field of a roster holds one for real.
Check checkLostCharacter(int field, std::u16string_view v, bool gb18030)
{
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        std::string what;
        if (c == '?')
            what = "问号「?」";
        else if (c == 0xFF1F)
            what = "全角问号「？」";
        else if (c == 0xFFFD)
            what = "替换字符（U+FFFD）";
        else
            continue;
        return problem(
            fill("%1第 %2 个字符是%3：原来的字符在保存文件时丢失了。文件被存成了"
                 "存不下这个字符的编码，例如“CSV（逗号分隔）”只能存 GBK 里的字，"
                 "生僻字会变成「?」%4；丢失的字无法从文件中找回，",
                 {fieldName(field), num(i), what, gb18030 ? "（本文件正是这种编码）" : ""}) +
            std::string(kSaveAsUtf8Hint));
    }
    return {};
}

Check checkSpreadsheetNumber(int field, std::u16string_view v)
{
    if (isScientific(v)) {
        Check c = problem(fill("%1%2是科学计数法：电子表格把它当成了数字，原来的数字已经丢失；",
                               {fieldName(field), shown(field, v)}) +
                          std::string(kTextFormatHint));
        c.numericId = field == IdField;
        return c;
    }
    if (field == IdField || field == TicketField) {
        const std::u16string_view tail = zeroDecimals(v);
        if (!tail.empty()) {
            // A long run of zeros is said by its length: printed whole it could
            // read like another record's number.
            const std::string said =
                tail.size() <= 4 ? utf::toUtf8(tail)
                                 : fill(".0…（小数点后 %1 个 0）", {num(long(tail.size()) - 1)});
            Check c = problem(fill("%1末尾多了「%2」：电子表格把它当成了带小数的数字；",
                                   {fieldName(field), said}) +
                              std::string(kTextFormatHint));
            c.numericId = field == IdField;
            return c;
        }
    }
    return {};
}

Check checkFullWidth(int field, std::u16string_view v)
{
    for (const char16_t u : v) {
        if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
            (u >= 0xFF41 && u <= 0xFF5A)) {
            return problem(fill("%1含全角字符「%2」，应为半角「%3」",
                                {fieldName(field), utf::toUtf8(std::u16string(1, u)),
                                 std::string(1, char(u - 0xFEE0))}));
        }
    }
    return {};
}

Check checkIdCard(std::u16string_view v, const CellRules &rules)
{
    const int n = characterCount(v);
    if (n == idcard::kLength && isAsciiDigits(v.substr(0, 17)) && v[17] == u'x')
        return problem("身份证号末位应为大写 X，实为小写 x");
    if (n != idcard::kLength) {
        std::string message = fill("身份证号%1应为 18 位，实为 %2 位", {shown(IdField, v), num(n)});
        if (n == 15 && isAsciiDigits(v))
            message += "；像是旧的 15 位号码，请换成 18 位的";
        return problem(message);
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; i <= 17 && it.next(&c); ++i) {
        if (!isAsciiDigit(c)) {
            return problem(
                fill("身份证号第 %1 个字符是%2，不是数字；应为 17 位数字加一位数字或大写 X",
                     {num(i), charText(c)}));
        }
    }
    const char32_t last = lastCodePoint(v);
    if (!isAsciiDigit(last) && last != 'X')
        return problem(fill("身份证号末位是%1；应为数字或大写 X", {charText(last)}));

    // Only what is wrong with the date is said, not the date: it is most of
    // the number that maskIdCard hides.
    const std::string badDate = "身份证号中的出生日期（第 7 到 14 位）不存在：";
    const int year = digitsValue(v.substr(6, 4));
    const int month = digitsValue(v.substr(10, 2));
    const int day = digitsValue(v.substr(12, 2));
    if (year < kOldestBirthYear || year > kExamYear) {
        return problem(badDate +
                       fill("年份不在 %1 到 %2 之间", {num(kOldestBirthYear), num(kExamYear)}));
    }
    if (month < 1 || month > 12)
        return problem(badDate + "月份不在 01 到 12 之间");
    if (!idcard::isValidDate(year, month, day))
        return problem(badDate + "该月没有这一天");

    const bool zeros = endsWith(v, u"000");
    const char16_t expected = idcard::checkCharacter(v.substr(0, 17));
    if (v[17] != expected) {
        Check c = problem(
            fill("身份证号%1的校验位应为 %2，实为 %3；",
                 {shown(IdField, v), std::string(1, char(expected)), std::string(1, char(v[17]))}));
        if (zeros) {
            c.message += fill("号码末尾是 000，多半是电子表格把它当成了数字：数字格式只"
                              "保留 15 位有效数字，后 3 位已经丢失，不能确认；请把该列设为"
                              "文本格式，对照%1重新输入（或从报名系统导出的文件粘贴）号码",
                              {std::string(kIdSource)});
            c.numericId = true;
        } else {
            c.message += "可能有数字录错";
            c.checkDigit = true;
        }
        return c;
    }
    // One time in eleven a rounded number still has a right check digit;
    // only the card or the registration record can tell it from a real one.
    // The spreadsheet cannot: it holds the rounded number itself.
    if (zeros && !rules.confirmed.contains(std::u16string(v))) {
        Check c = problem(
            fill("身份证号%1末尾是 000：号码若曾存为数字（数字只保留 15 位有效数字），后 3 位"
                 "就会变成 000，校验位也可能仍对；请对照%2逐位核对，不能以电子表格为准："
                 "一致才在 SCORE_QUERY_CONFIRMED_IDS 中列出（检查时用 rostergen check "
                 "--confirm-id 号码），不一致就改正",
                 {shown(IdField, v), std::string(kIdSource)}));
        c.numericId = true;
        return c;
    }
    return {};
}

// Errors in every mode: a candidate types the ticket printed on the
// admission card, 11 digits, so a ticket of any other form can never be
// found.
Check checkTicket(std::u16string_view v)
{
    const int n = characterCount(v);
    if (isAsciiDigits(v)) {
        if (n < kTicketLength) {
            return problem(
                fill("准考证号%1只有 %2 位，应为 11 位数字；可能是电子表格把它当成了数字，"
                     "去掉了开头的 0，",
                     {shown(TicketField, v), num(n)}) +
                std::string(kTextFormatHint));
        }
        if (n > kTicketLength) {
            return problem(
                fill("准考证号%1有 %2 位，应为 11 位数字", {shown(TicketField, v), num(n)}));
        }
        return {};
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        if (!isAsciiDigit(c)) {
            return problem(
                fill("准考证号第 %1 个字符是%2，不是数字；应为 11 位数字", {num(i), charText(c)}));
        }
    }
    return {};
}

Check checkName(std::u16string_view v)
{
    const std::string hint = "；含「·」或生僻字的姓名请以 SCORE_QUERY_ROSTER_STRICT=OFF 构建";
    {
        CodePoints it(v);
        char32_t c = 0;
        for (int i = 1; it.next(&c); ++i) {
            if (mayBeInName(c))
                continue;
            if (c == '.') {
                return problem(fill("姓名第 %1 个字符是「.」：姓名中的分隔点应为「·」"
                                    "（U+00B7）",
                                    {num(i)}));
            }
            return problem(
                fill("姓名第 %1 个字符%2不是文字：姓名中不应有数字或符号", {num(i), charText(c)}));
        }
    }
    const int n = characterCount(v);
    if (n < 2 || n > 4) {
        return formProblem(
            fill("姓名%1有 %2 个字，应为 2 到 4 个汉字", {shown(NameField, v), num(n)}) + hint);
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        if (c < 0x4E00 || c > 0x9FFF) {
            // Past the first character a letter is part of the name the mask
            // hides; give only its code.
            const std::string what =
                (i == 1 || !isLetter(c)) ? charText(c) : "（" + codeText(c) + "）";
            return formProblem(
                fill("姓名第 %1 个字符%2不是常用汉字（U+4E00 到 U+9FFF）", {num(i), what}) + hint);
        }
    }
    return {};
}

std::string scoreDecimalsText(int decimals)
{
    return decimals == 0 ? "整数" : fill("最多 %1 位小数", {num(decimals)});
}

// Scores are never relaxed: a score of a wrong form is shown to the
// candidate as it stands, so every finding here is an error.
Check checkScore(std::u16string_view v, const IntakeOptions &o)
{
    if (v == u"0" || v == u"缺考")
        return {};
    const std::string expected =
        fill("；应为 0 到 %1 的数（%2，末位不为 0，不足 1 分的写作 0）或「缺考」",
             {num(o.scoreMax), scoreDecimalsText(o.scoreDecimals)});
    const std::string what = "成绩" + shown(ScoreField, v);
    const std::size_t dot = v.find(u'.');
    const bool hasDot = dot != std::u16string_view::npos;
    const std::u16string_view whole = hasDot ? v.substr(0, dot) : v;
    const std::u16string_view fraction = hasDot ? v.substr(dot + 1) : std::u16string_view();
    const bool numeric = isAsciiDigits(whole) && (!hasDot || isAsciiDigits(fraction));
    if (!numeric) {
        if (startsWith(v, u"-") && v.size() > 1 && isAsciiDigit(v[1]))
            return problem(what + "是负数" + expected);
        for (const char16_t stop : {char16_t(0x3002), char16_t(0xFF0E)}) {
            if (contains(v, stop)) {
                return problem(
                    what +
                    fill("中的「%1」应为半角小数点「.」", {utf::toUtf8(std::u16string(1, stop))}) +
                    expected);
            }
        }
        if (v.size() > 1 && isAsciiDigit(v[0]) && endsWith(v, u"分"))
            return problem(what + "末尾多了「分」：成绩只写数字" + expected);
        return problem(what + "不是有效的成绩" + expected);
    }
    if (whole.size() > 1 && whole[0] == u'0')
        return problem(what + "开头有多余的 0" + expected);
    if (fraction.size() > std::size_t(o.scoreDecimals)) {
        const std::string declared =
            fill("（SCORE_QUERY_SCORE_DECIMALS=%1）", {num(o.scoreDecimals)});
        if (o.scoreDecimals == 0)
            return problem(what + "有小数，但本次考试的成绩都是整数" + declared);
        return problem(what + fill("的小数超过 %1 位", {num(o.scoreDecimals)}) + declared +
                       expected);
    }
    if (endsWith(fraction, u"0")) {
        std::u16string fixed(v);
        while (!fixed.empty() && fixed.back() == u'0')
            fixed.pop_back();
        if (!fixed.empty() && fixed.back() == u'.')
            fixed.pop_back();
        return problem(what + fill("末尾多余的 0，应写作「%1」", {utf::toUtf8(fixed)}));
    }
    // No trailing zeros are left, so any fraction makes the score larger.
    const std::size_t maxDigits = std::to_string(o.scoreMax).size();
    if (whole.size() > maxDigits || digitsValue(whole) > o.scoreMax ||
        (digitsValue(whole) == o.scoreMax && !fraction.empty())) {
        return problem(what + fill("超过了满分 %1（SCORE_QUERY_SCORE_MAX=%1）", {num(o.scoreMax)}) +
                       expected);
    }
    if (whole == u"0")
        return problem(what + "不合要求：不足 1 分的成绩只能写作 0" + expected);
    return {};
}

} // namespace

Check checkCell(int field, std::u16string_view v, const CellRules &rules)
{
    if (v.empty()) {
        std::string message =
            fill("%1为空；每条记录的身份证号、准考证号、姓名和成绩都必须填写", {fieldName(field)});
        if (field == ScoreField)
            message += "，缺考的考生填「缺考」";
        return problem(message);
    }
    Check c = checkLostCharacter(field, v, rules.gb18030);
    if (!c.found)
        c = checkInvisible(field, v);
    if (!c.found && field != NameField)
        c = checkSpreadsheetNumber(field, v);
    if (!c.found && field != NameField)
        c = checkFullWidth(field, v);
    if (c.found)
        return c;
    switch (field) {
    case IdField:
        return checkIdCard(v, rules);
    case TicketField:
        return checkTicket(v);
    case NameField:
        return checkName(v);
    default:
        return checkScore(v, rules.options);
    }
}

} // namespace roster::cells
