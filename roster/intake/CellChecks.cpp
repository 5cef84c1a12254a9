#include "roster/intake/CellChecks.h"

#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/IdCard.h"
#include "roster/intake/Masking.h"

#include <algorithm>

namespace roster::cells {

namespace {

// Longer values are described by their length only, so one huge cell cannot
// blow up a message.
constexpr int kMaxShownChars = 40;
constexpr int kTicketLength = 11;
constexpr int kOldestBirthYear = 1900;
constexpr int kExamYear = 2024;

} // namespace

QString fieldName(int field)
{
    switch (field) {
    case IdField:
        return QStringLiteral("身份证号");
    case TicketField:
        return QStringLiteral("准考证号");
    case NameField:
        return QStringLiteral("姓名");
    default:
        return QStringLiteral("成绩");
    }
}

QString shown(int field, QStringView value)
{
    const int n = characterCount(value);
    if (n > kMaxShownChars)
        return QStringLiteral("（%1 个字符，过长不予显示）").arg(n);
    switch (field) {
    case IdField:
        return QStringLiteral("「%1」").arg(maskIdCard(value));
    case TicketField:
        return QStringLiteral("「%1」").arg(maskTicket(value));
    case NameField:
        return QStringLiteral("「%1」").arg(maskName(value));
    default:
        return QStringLiteral("「%1」").arg(value);
    }
}

bool isAsciiDigit(char32_t c)
{
    return c >= '0' && c <= '9';
}

bool isAsciiDigits(QStringView text)
{
    return !text.isEmpty() &&
           std::all_of(text.begin(), text.end(), [](QChar c) { return isAsciiDigit(c.unicode()); });
}

namespace {

// 3.40102E+17, 2.02403e+10: what a spreadsheet prints for a long number.
bool isScientific(QStringView v)
{
    qsizetype i = 0;
    const qsizetype n = v.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && isAsciiDigit(v[i].unicode()))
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
QStringView zeroDecimals(QStringView v)
{
    const qsizetype dot = v.indexOf(u'.');
    if (dot <= 0 || dot == v.size() - 1 || !isAsciiDigits(v.first(dot)))
        return {};
    const QStringView tail = v.sliced(dot + 1);
    if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c == u'0'; }))
        return {};
    return v.sliced(dot);
}

Check problem(const QString &message)
{
    return {true, false, message};
}
Check formProblem(const QString &message)
{
    return {true, true, message};
}

QString saveAsUtf8Hint()
{
    return QStringLiteral("请在电子表格中另存为“CSV UTF-8（逗号分隔）”后重新导出");
}

QString spaceName(char32_t c)
{
    switch (c) {
    case ' ':
        return QStringLiteral("空格");
    case '\t':
        return QStringLiteral("制表符");
    case '\n':
    case '\r':
        return QStringLiteral("换行");
    case 0x3000:
        return QStringLiteral("全角空格（U+3000）");
    case 0xA0:
        return QStringLiteral("不换行空格（U+00A0）");
    default:
        if ((c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF || c == 0x180E)
            return QStringLiteral("不可见的零宽字符（%1）").arg(codeText(c));
        return QStringLiteral("空白字符（%1）").arg(codeText(c));
    }
}

Check checkWhiteSpace(int field, QStringView v)
{
    const QString fix = QStringLiteral("；值中不应有空白字符，请删去");
    char32_t c = 0;
    CodePoints(v).next(&c);
    if (csv::isWhiteSpace(c))
        return problem(QStringLiteral("%1开头有%2").arg(fieldName(field), spaceName(c)) + fix);
    const char32_t last = lastCodePoint(v);
    if (csv::isWhiteSpace(last))
        return problem(QStringLiteral("%1末尾有%2").arg(fieldName(field), spaceName(last)) + fix);
    CodePoints it(v);
    for (int i = 1; it.next(&c); ++i) {
        if (csv::isWhiteSpace(c)) {
            return problem(QStringLiteral("%1中间第 %2 个字符是%3")
                               .arg(fieldName(field))
                               .arg(i)
                               .arg(spaceName(c)) +
                           fix);
        }
    }
    return {};
}

QString textFormatHint()
{
    return QStringLiteral("请在电子表格中把该列设为文本格式后重新导出");
}

// "?", "？" and U+FFFD are what a save in an encoding that cannot hold a
// character leaves of it; no field of a roster holds one for real.
Check checkLostCharacter(int field, QStringView v, bool gb18030)
{
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        QString what;
        if (c == '?')
            what = QStringLiteral("问号「?」");
        else if (c == 0xFF1F)
            what = QStringLiteral("全角问号「？」");
        else if (c == 0xFFFD)
            what = QStringLiteral("替换字符（U+FFFD）");
        else
            continue;
        return problem(
            QStringLiteral("%1第 %2 个字符是%3：原来的字符在保存文件时丢失了。文件被存成了"
                           "存不下这个字符的编码，例如“CSV（逗号分隔）”只能存 GBK 里的字，"
                           "生僻字会变成「?」%4；丢失的字无法从文件中找回，")
                .arg(fieldName(field))
                .arg(i)
                .arg(what, gb18030 ? QStringLiteral("（本文件正是这种编码）") : QString()) +
            saveAsUtf8Hint());
    }
    return {};
}

Check checkSpreadsheetNumber(int field, QStringView v)
{
    if (isScientific(v)) {
        Check c =
            problem(QStringLiteral("%1%2是科学计数法：电子表格把它当成了数字，原来的数字已经丢失；")
                        .arg(fieldName(field), shown(field, v)) +
                    textFormatHint());
        c.numericId = field == IdField;
        return c;
    }
    if (field == IdField || field == TicketField) {
        const QStringView tail = zeroDecimals(v);
        if (!tail.isEmpty()) {
            // A long run of zeros is said by its length: printed whole it could
            // read like another record's number.
            const QString said =
                tail.size() <= 4 ? tail.toString()
                                 : QStringLiteral(".0…（小数点后 %1 个 0）").arg(tail.size() - 1);
            Check c = problem(QStringLiteral("%1末尾多了「%2」：电子表格把它当成了带小数的数字；")
                                  .arg(fieldName(field), said) +
                              textFormatHint());
            c.numericId = field == IdField;
            return c;
        }
    }
    return {};
}

Check checkFullWidth(int field, QStringView v)
{
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        if ((u >= 0xFF10 && u <= 0xFF19) || (u >= 0xFF21 && u <= 0xFF3A) ||
            (u >= 0xFF41 && u <= 0xFF5A)) {
            return problem(QStringLiteral("%1含全角字符「%2」，应为半角「%3」")
                               .arg(fieldName(field), QString(c), QString(QChar(u - 0xFEE0))));
        }
    }
    return {};
}

Check checkIdCard(QStringView v, const CellRules &rules)
{
    const int n = characterCount(v);
    if (n == idcard::kLength && isAsciiDigits(v.first(17)) && v[17] == u'x')
        return problem(QStringLiteral("身份证号末位应为大写 X，实为小写 x"));
    if (n != idcard::kLength) {
        QString message = QStringLiteral("身份证号%1应为 18 位，实为 %2 位")
                              .arg(shown(IdField, v), QString::number(n));
        if (n == 15 && isAsciiDigits(v))
            message += QStringLiteral("；像是旧的 15 位号码，请换成 18 位的");
        return problem(message);
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; i <= 17 && it.next(&c); ++i) {
        if (!isAsciiDigit(c)) {
            return problem(
                QStringLiteral(
                    "身份证号第 %1 个字符是%2，不是数字；应为 17 位数字加一位数字或大写 X")
                    .arg(i)
                    .arg(charText(c)));
        }
    }
    const char32_t last = lastCodePoint(v);
    if (!isAsciiDigit(last) && last != 'X')
        return problem(QStringLiteral("身份证号末位是%1；应为数字或大写 X").arg(charText(last)));

    // Only what is wrong with the date is said, not the date: it is most of
    // the number that maskIdCard hides.
    const QString badDate = QStringLiteral("身份证号中的出生日期（第 7 到 14 位）不存在：");
    const int year = v.sliced(6, 4).toInt();
    const int month = v.sliced(10, 2).toInt();
    const int day = v.sliced(12, 2).toInt();
    if (year < kOldestBirthYear || year > kExamYear) {
        return problem(
            badDate +
            QStringLiteral("年份不在 %1 到 %2 之间").arg(kOldestBirthYear).arg(kExamYear));
    }
    if (month < 1 || month > 12)
        return problem(badDate + QStringLiteral("月份不在 01 到 12 之间"));
    if (!idcard::isValidDate(year, month, day))
        return problem(badDate + QStringLiteral("该月没有这一天"));

    const bool zeros = v.endsWith(QStringView(u"000"));
    const QChar expected = idcard::checkCharacter(v.first(17));
    if (v[17] != expected) {
        Check c = problem(QStringLiteral("身份证号%1的校验位应为 %2，实为 %3；")
                              .arg(shown(IdField, v), QString(expected), QString(v[17])));
        if (zeros) {
            c.message += QStringLiteral("号码末尾是 000，多半是电子表格把它当成了数字：数字格式只"
                                        "保留 15 位有效数字，后 3 位已经丢失；请把该列设为文本"
                                        "格式，从原始资料重新输入或粘贴号码");
            c.numericId = true;
        } else {
            c.message += QStringLiteral("可能有数字录错");
            c.checkDigit = true;
        }
        return c;
    }
    // One time in eleven a rounded number still has a right check digit;
    // only the office's records can tell it from a real one.
    if (zeros && !rules.confirmed.contains(v.toString())) {
        Check c = problem(
            QStringLiteral("身份证号%1末尾是 000：电子表格的数字格式只保留 15 位有效数字，身份证号"
                           "若曾存为数字，后 3 位就会变成 000，而这样的号码约有十一分之一仍能通过"
                           "校验位检查；请核对原始资料，确认无误后在 SCORE_QUERY_CONFIRMED_IDS "
                           "中列出（检查时用 rostergen check --confirm-id 号码）")
                .arg(shown(IdField, v)));
        c.numericId = true;
        return c;
    }
    return {};
}

Check checkTicket(QStringView v)
{
    const int n = characterCount(v);
    if (isAsciiDigits(v)) {
        if (n < kTicketLength) {
            return formProblem(
                QStringLiteral(
                    "准考证号%1只有 %2 位，应为 11 位数字；可能是电子表格把它当成了数字，"
                    "去掉了开头的 0，")
                    .arg(shown(TicketField, v))
                    .arg(n) +
                textFormatHint());
        }
        if (n > kTicketLength) {
            return formProblem(QStringLiteral("准考证号%1有 %2 位，应为 11 位数字")
                                   .arg(shown(TicketField, v))
                                   .arg(n));
        }
        return {};
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        if (!isAsciiDigit(c)) {
            return formProblem(QStringLiteral("准考证号第 %1 个字符是%2，不是数字；应为 11 位数字")
                                   .arg(i)
                                   .arg(charText(c)));
        }
    }
    return {};
}

// The separating dots of minority names, as different input methods type them.
bool isNameDot(char32_t c)
{
    return c == 0xB7 || c == 0x2022 || c == 0x2027 || c == 0x30FB || c == 0xFF65;
}

// Letters, marks, letter numbers (〇), private-use and not yet assigned
// characters: what a name may hold in some spelling. Digits, punctuation
// and symbols are never part of one, so no build lets them through.
bool mayBeInName(char32_t c)
{
    if (isNameDot(c))
        return true;
    switch (QChar::category(c)) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Other:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Punctuation_Connector:
    case QChar::Punctuation_Dash:
    case QChar::Punctuation_Open:
    case QChar::Punctuation_Close:
    case QChar::Punctuation_InitialQuote:
    case QChar::Punctuation_FinalQuote:
    case QChar::Punctuation_Other:
    case QChar::Symbol_Math:
    case QChar::Symbol_Currency:
    case QChar::Symbol_Modifier:
    case QChar::Symbol_Other:
        return false;
    default:
        return true;
    }
}

Check checkName(QStringView v)
{
    const QString hint =
        QStringLiteral("；含「·」或生僻字的姓名请以 SCORE_QUERY_ROSTER_STRICT=OFF 构建");
    {
        CodePoints it(v);
        char32_t c = 0;
        for (int i = 1; it.next(&c); ++i) {
            if (mayBeInName(c))
                continue;
            if (c == '.') {
                return problem(QStringLiteral("姓名第 %1 个字符是「.」：姓名中的分隔点应为「·」"
                                              "（U+00B7）")
                                   .arg(i));
            }
            return problem(QStringLiteral("姓名第 %1 个字符%2不是文字：姓名中不应有数字或符号")
                               .arg(i)
                               .arg(charText(c)));
        }
    }
    const int n = characterCount(v);
    if (n < 2 || n > 4) {
        return formProblem(
            QStringLiteral("姓名%1有 %2 个字，应为 2 到 4 个汉字").arg(shown(NameField, v)).arg(n) +
            hint);
    }
    CodePoints it(v);
    char32_t c = 0;
    for (int i = 1; it.next(&c); ++i) {
        if (c < 0x4E00 || c > 0x9FFF) {
            // Past the first character a letter is part of the name the mask
            // hides; give only its code.
            const QString what = (i == 1 || !QChar::isLetter(c))
                                     ? charText(c)
                                     : QStringLiteral("（%1）").arg(codeText(c));
            return formProblem(QStringLiteral("姓名第 %1 个字符%2不是常用汉字（U+4E00 到 U+9FFF）")
                                   .arg(i)
                                   .arg(what) +
                               hint);
        }
    }
    return {};
}

QString scoreDecimalsText(int decimals)
{
    return decimals == 0 ? QStringLiteral("整数") : QStringLiteral("最多 %1 位小数").arg(decimals);
}

// Scores are never relaxed: a score of a wrong form is shown to the
// candidate as it stands, so every finding here is an error.
Check checkScore(QStringView v, const IntakeOptions &o)
{
    if (v == QStringView(u"0") || v == QStringView(u"缺考"))
        return {};
    const QString expected =
        QStringLiteral("；应为 0 到 %1 的数（%2，末位不为 0，不足 1 分的写作 0）或「缺考」")
            .arg(o.scoreMax)
            .arg(scoreDecimalsText(o.scoreDecimals));
    const QString what = QStringLiteral("成绩%1").arg(shown(ScoreField, v));
    const qsizetype dot = v.indexOf(u'.');
    const QStringView whole = dot < 0 ? v : v.first(dot);
    const QStringView fraction = dot < 0 ? QStringView() : v.sliced(dot + 1);
    const bool numeric = isAsciiDigits(whole) && (dot < 0 || isAsciiDigits(fraction));
    if (!numeric) {
        if (v.startsWith(u'-') && v.size() > 1 && isAsciiDigit(v[1].unicode()))
            return problem(what + QStringLiteral("是负数") + expected);
        for (const QChar stop : {QChar(0x3002), QChar(0xFF0E)}) {
            if (v.contains(stop)) {
                return problem(what + QStringLiteral("中的「%1」应为半角小数点「.」").arg(stop) +
                               expected);
            }
        }
        if (v.size() > 1 && isAsciiDigit(v[0].unicode()) && v.endsWith(u'分'))
            return problem(what + QStringLiteral("末尾多了「分」：成绩只写数字") + expected);
        return problem(what + QStringLiteral("不是有效的成绩") + expected);
    }
    if (whole.size() > 1 && whole[0] == u'0')
        return problem(what + QStringLiteral("开头有多余的 0") + expected);
    if (fraction.size() > o.scoreDecimals) {
        const QString declared =
            QStringLiteral("（SCORE_QUERY_SCORE_DECIMALS=%1）").arg(o.scoreDecimals);
        if (o.scoreDecimals == 0)
            return problem(what + QStringLiteral("有小数，但本次考试的成绩都是整数") + declared);
        return problem(what + QStringLiteral("的小数超过 %1 位").arg(o.scoreDecimals) + declared +
                       expected);
    }
    if (fraction.endsWith(u'0')) {
        QString fixed = v.toString();
        while (fixed.endsWith(u'0'))
            fixed.chop(1);
        if (fixed.endsWith(u'.'))
            fixed.chop(1);
        return problem(what + QStringLiteral("末尾多余的 0，应写作「%1」").arg(fixed));
    }
    // No trailing zeros are left, so any fraction makes the score larger.
    const int maxDigits = int(QString::number(o.scoreMax).size());
    if (whole.size() > maxDigits || whole.toInt() > o.scoreMax ||
        (whole.toInt() == o.scoreMax && !fraction.isEmpty())) {
        return problem(what +
                       QStringLiteral("超过了满分 %1（SCORE_QUERY_SCORE_MAX=%1）").arg(o.scoreMax) +
                       expected);
    }
    if (whole == QStringView(u"0"))
        return problem(what + QStringLiteral("不合要求：不足 1 分的成绩只能写作 0") + expected);
    return {};
}

} // namespace

Check checkCell(int field, QStringView v, const CellRules &rules)
{
    if (v.isEmpty()) {
        QString message =
            QStringLiteral("%1为空；每条记录的身份证号、准考证号、姓名和成绩都必须填写")
                .arg(fieldName(field));
        if (field == ScoreField)
            message += QStringLiteral("，缺考的考生填「缺考」");
        return problem(message);
    }
    Check c = checkLostCharacter(field, v, rules.gb18030);
    if (!c.found)
        c = checkWhiteSpace(field, v);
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
