#include "roster/intake/RosterIntake.h"

#include "roster/core/SealedRoster.h"
#include "roster/intake/CharText.h"
#include "roster/intake/CsvReader.h"
#include "roster/intake/IdCard.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <utility>

namespace roster {

namespace {

using csv::Cell;

enum Field { IdField, TicketField, NameField, ScoreField, kFields };

// Far beyond any real roster; keeps line numbers in an int and memory sane.
constexpr qsizetype kMaxFileBytes = qsizetype(256) << 20;
// Longer values are described by their length only, so one huge cell cannot
// blow up a message.
constexpr int kMaxShownChars = 40;
constexpr int kTicketLength = 11;
constexpr int kOldestBirthYear = 1900;
constexpr int kExamYear = 2024;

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

QString expectedColumns()
{
    return QStringLiteral("身份证号、准考证号、姓名、成绩");
}

// Cells come from the decoders as well-formed UTF-16; a stray surrogate is
// still taken as one character rather than trusted.
class CodePoints
{
public:
    explicit CodePoints(QStringView text)
        : m_text(text)
    {}
    bool next(char32_t *c)
    {
        if (m_pos >= m_text.size())
            return false;
        const QChar u = m_text[m_pos++];
        if (u.isHighSurrogate() && m_pos < m_text.size() && m_text[m_pos].isLowSurrogate())
            *c = QChar::surrogateToUcs4(u, m_text[m_pos++]);
        else
            *c = u.unicode();
        return true;
    }

private:
    QStringView m_text;
    qsizetype m_pos = 0;
};

// Counted as CodePoints steps, so an unpaired low surrogate is a character
// here too and maskMiddle cannot leave it out of the masked middle.
int length(QStringView text)
{
    int n = 0;
    CodePoints it(text);
    char32_t c = 0;
    while (it.next(&c))
        ++n;
    return n;
}

char32_t lastCodePoint(QStringView text)
{
    const qsizetype n = text.size();
    if (n >= 2 && text[n - 1].isLowSurrogate() && text[n - 2].isHighSurrogate())
        return QChar::surrogateToUcs4(text[n - 2], text[n - 1]);
    return text[n - 1].unicode();
}

// Keeps `head` leading and `tail` trailing characters when at least
// `minHidden` stay hidden; shorter texts keep a third and a quarter, so no
// text of one character or more is ever shown whole.
QString maskMiddle(QStringView value, int head, int tail, int minHidden)
{
    const int n = length(value);
    if (n - head - tail < minHidden) {
        head = n / 3;
        tail = n / 4;
    }
    QString out;
    out.reserve(value.size());
    CodePoints it(value);
    char32_t c = 0;
    for (int i = 0; it.next(&c); ++i) {
        if (i < head || i >= n - tail)
            out.append(fromCodePoint(c));
        else
            out.append(u'*');
    }
    return out;
}

QString maskTicket(QStringView value)
{
    return maskMiddle(value, 6, 2, 3);
}

QString maskName(QStringView value)
{
    const int n = length(value);
    if (n <= 1)
        return QString(n, u'*');
    char32_t first = 0;
    CodePoints(value).next(&first);
    return fromCodePoint(first) + QString(n - 1, u'*');
}

// 「masked value」, or its length when too long to print.
QString shown(int field, QStringView value)
{
    const int n = length(value);
    if (n > kMaxShownChars)
        return QStringLiteral("（%1 个字符，过长不予显示）").arg(n);
    switch (field) {
    case IdField:
        return QStringLiteral("「%1」").arg(maskIdCard(value.toString()));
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

struct Check
{
    bool found = false;
    bool formOnly = false; // a form finding the non-strict build lets pass
    QString message;
    bool numericId = false;  // an ID cell that shows the spreadsheet took it for a number
    bool checkDigit = false; // a check-digit finding that does not yet say so
};

Check problem(const QString &message)
{
    return {true, false, message};
}
Check formProblem(const QString &message)
{
    return {true, true, message};
}

// What the checks of a cell need besides its text.
struct Rules
{
    const IntakeOptions &options;
    const QSet<QString> &confirmed;
    bool gb18030 = false;
};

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

Check checkIdCard(QStringView v, const Rules &rules)
{
    const int n = length(v);
    if (n == idcard::kLength && isAsciiDigits(v.first(17)) && v[17] == u'x')
        return problem(QStringLiteral("身份证号末位应为大写 X，实为小写 x"));
    if (n != idcard::kLength) {
        QString message =
            QStringLiteral("身份证号%1应为 18 位，实为 %2 位").arg(shown(IdField, v)).arg(n);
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
    const int n = length(v);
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
    const int n = length(v);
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

// The first applicable check of a cell, in order of what is most likely the
// real cause: a missing value, characters lost in saving, stray spaces, the
// spreadsheet's number formatting, full-width input, and only then the form
// of the value.
Check checkCell(int field, QStringView v, const Rules &rules)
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

QString trimmed(QStringView v)
{
    qsizetype from = 0;
    qsizetype to = v.size();
    while (from < to && csv::isWhiteSpace(v[from].unicode()))
        ++from;
    while (to > from && csv::isWhiteSpace(v[to - 1].unicode()))
        --to;
    return v.sliced(from, to - from).toString();
}

// A header cell in a message; headers are not personal data, but a file
// without a header has data there, so anything number-like is masked.
QString shownHeader(const QString &text)
{
    const bool numberLike = std::count_if(text.begin(), text.end(),
                                          [](QChar c) { return isAsciiDigit(c.unicode()); }) >= 4;
    return shown(numberLike ? IdField : ScoreField, text);
}

class Intake
{
public:
    explicit Intake(const IntakeOptions &options)
        : m_options(options)
    {
        for (const QString &id : options.confirmedIds)
            m_confirmed.insert(id);
    }

    IntakeResult run(const QByteArray &bytes);

private:
    void add(Severity severity, int line, int column, const QString &message);
    bool readHeader(const std::vector<Cell> &cells, const QString &utf8Note);
    void checkRow(const std::vector<Cell> &cells);
    void checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                         std::array<bool, kFields> &eligible, std::vector<Finding> &found);
    void checkConfirmations();
    void noteNumericIds();

    IntakeOptions m_options;
    IntakeResult m_result;
    std::array<int, kFields> m_index{-1, -1, -1, -1};
    int m_headerLine = 0;
    int m_headerCells = 0;
    int m_dataRows = 0;
    int m_recordCount = 0;
    qsizetype m_tooManyFinding = -1;
    QHash<QString, int> m_idLines;
    QHash<QString, int> m_ticketLines;
    QHash<std::pair<QString, QString>, int> m_pairLines;
    QSet<QString> m_confirmed;
    QSet<QString> m_confirmedSeen;
    bool m_gb18030 = false;
    int m_numericIdLine = 0;                  // first line whose ID cell looks like a number
    std::vector<size_t> m_checkDigitFindings; // listed ones that may owe to that
};

void Intake::add(Severity severity, int line, int column, const QString &message)
{
    if (m_result.findings.size() < size_t(kMaxListedFindings)) {
        m_result.findings.push_back({severity, line, column, message});
    } else if (severity == Severity::Error) {
        ++m_result.unlistedErrors;
    } else {
        ++m_result.unlistedWarnings;
    }
}

bool Intake::readHeader(const std::vector<Cell> &cells, const QString &utf8Note)
{
    // Mojibake from a damaged UTF-8 file shows up as a header that is not
    // one; then say where UTF-8 broke.
    const QString note = utf8Note.isEmpty() ? QString() : QStringLiteral("。") + utf8Note;
    m_headerLine = cells.front().line;
    m_headerCells = int(cells.size());
    std::vector<Finding> notes; // held back until the row is known to be a header
    bool ok = true;
    for (int i = 0; i < m_headerCells; ++i) {
        const Cell &cell = cells[size_t(i)];
        const QString name = trimmed(cell.text);
        int field = -1;
        for (int f = 0; f < kFields; ++f) {
            if (name == fieldName(f))
                field = f;
        }
        if (field < 0) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             name.isEmpty()
                                 ? QStringLiteral("第 %1 列的表头为空，已忽略该列").arg(i + 1)
                                 : QStringLiteral("第 %1 列%2不是需要的列，已忽略")
                                       .arg(i + 1)
                                       .arg(shownHeader(name))});
            continue;
        }
        if (name != cell.text) {
            notes.push_back({Severity::Warning, cell.line, cell.column,
                             QStringLiteral("表头「%1」两端有空白字符，已去掉后识别").arg(name)});
        }
        if (m_index[size_t(field)] >= 0) {
            notes.push_back(
                {Severity::Error, cell.line, cell.column,
                 QStringLiteral("表头中「%1」出现了两次（第 %2 列和第 %3 列）；每列只能有一个")
                     .arg(name)
                     .arg(m_index[size_t(field)] + 1)
                     .arg(i + 1)});
            ok = false;
            continue;
        }
        m_index[size_t(field)] = i;
    }

    QStringList missing;
    for (int f = 0; f < kFields; ++f) {
        if (m_index[size_t(f)] < 0)
            missing << fieldName(f);
    }
    if (missing.size() == kFields) {
        // Most likely no header at all: the cells are data, keep them quiet.
        add(Severity::Error, m_headerLine, 0,
            QStringLiteral("表头缺少必需的列：%1；应有的列为 %2（顺序不限）。"
                           "文件的第一个非空行应为表头")
                    .arg(missing.join(u'、'), expectedColumns()) +
                note);
        return false;
    }
    for (const Finding &f : notes)
        add(f.severity, f.line, f.column, f.message);
    if (!missing.isEmpty()) {
        add(Severity::Error, m_headerLine, 0,
            QStringLiteral("表头缺少必需的列：%1；应有的列为 %2（顺序不限）")
                    .arg(missing.join(u'、'), expectedColumns()) +
                note);
        ok = false;
    }
    return ok;
}

void Intake::checkDuplicates(int line, const std::array<const Cell *, kFields> &cells,
                             std::array<bool, kFields> &eligible, std::vector<Finding> &found)
{
    const QString &id = cells[IdField]->text;
    const QString &ticket = cells[TicketField]->text;
    if (id.isEmpty() || ticket.isEmpty())
        return;

    const auto pair = m_pairLines.constFind({id, ticket});
    if (pair != m_pairLines.constEnd()) {
        const int field = eligible[IdField] ? IdField : TicketField;
        if (eligible[size_t(field)]) {
            found.push_back(
                {m_options.allowDuplicatePairs ? Severity::Warning : Severity::Error,
                 cells[size_t(field)]->line, cells[size_t(field)]->column,
                 QStringLiteral("身份证号和准考证号都与第 %1 行相同：同一考生出现了两次")
                     .arg(*pair)});
        }
    } else {
        const auto sameId = m_idLines.constFind(id);
        if (sameId != m_idLines.constEnd() && eligible[IdField]) {
            found.push_back(
                {Severity::Error, cells[IdField]->line, cells[IdField]->column,
                 QStringLiteral("身份证号与第 %1 行重复（准考证号不同）").arg(*sameId)});
        }
        const auto sameTicket = m_ticketLines.constFind(ticket);
        if (sameTicket != m_ticketLines.constEnd() && eligible[TicketField]) {
            found.push_back(
                {Severity::Error, cells[TicketField]->line, cells[TicketField]->column,
                 QStringLiteral("准考证号与第 %1 行重复（身份证号不同）").arg(*sameTicket)});
        }
        m_pairLines.insert({id, ticket}, line);
    }
    if (!m_idLines.contains(id))
        m_idLines.insert(id, line);
    if (!m_ticketLines.contains(ticket))
        m_ticketLines.insert(ticket, line);
}

void Intake::checkRow(const std::vector<Cell> &cells)
{
    const int line = cells.front().line;
    if (std::all_of(cells.begin(), cells.end(), [](const Cell &c) { return c.text.isEmpty(); })) {
        add(Severity::Warning, line, 0, QStringLiteral("本行所有单元格都为空，已跳过"));
        return;
    }
    ++m_dataRows;
    const int count = int(cells.size());
    if (count != m_headerCells) {
        const bool more = count > m_headerCells;
        add(Severity::Error, line, more ? cells[size_t(m_headerCells)].column : 0,
            QStringLiteral("本行有 %1 个单元格，表头有 %2 列；%3")
                .arg(count)
                .arg(m_headerCells)
                .arg(more ? QStringLiteral("可能是某个值里有逗号却没有用引号括起")
                          : QStringLiteral("可能是少了逗号，或某个值里有换行却没有用引号括起")));
        return;
    }

    std::array<const Cell *, kFields> fields{};
    for (int f = 0; f < kFields; ++f)
        fields[size_t(f)] = &cells[size_t(m_index[size_t(f)])];

    if (m_confirmed.contains(fields[IdField]->text))
        m_confirmedSeen.insert(fields[IdField]->text);

    const Rules rules{m_options, m_confirmed, m_gb18030};
    std::vector<Finding> found;
    int checkDigitColumn = 0;             // the ID cell's finding is one for noteNumericIds
    std::array<bool, kFields> eligible{}; // may still be judged a duplicate
    for (int f = 0; f < kFields; ++f) {
        const Check c = checkCell(f, fields[size_t(f)]->text, rules);
        if (c.numericId && m_numericIdLine == 0)
            m_numericIdLine = fields[size_t(f)]->line;
        if (c.checkDigit)
            checkDigitColumn = fields[size_t(f)]->column;
        if (!c.found) {
            eligible[size_t(f)] = true;
            continue;
        }
        const bool warning = c.formOnly && !m_options.strict;
        // A warned-about number must still be unique, or the non-strict
        // build would seal two records under one number.
        eligible[size_t(f)] = warning;
        found.push_back({warning ? Severity::Warning : Severity::Error, fields[size_t(f)]->line,
                         fields[size_t(f)]->column, c.message});
    }
    checkDuplicates(line, fields, eligible, found);
    std::stable_sort(found.begin(), found.end(), [](const Finding &a, const Finding &b) {
        return std::pair(a.line, a.column) < std::pair(b.line, b.column);
    });
    for (const Finding &f : found) {
        const size_t listed = m_result.findings.size();
        add(f.severity, f.line, f.column, f.message);
        if (checkDigitColumn > 0 && f.column == checkDigitColumn &&
            f.line == fields[IdField]->line && m_result.findings.size() > listed)
            m_checkDigitFindings.push_back(listed);
    }

    ++m_recordCount;
    if (m_recordCount <= kMaxRecords) {
        m_result.records.push_back({fields[IdField]->text, fields[TicketField]->text,
                                    fields[NameField]->text, fields[ScoreField]->text, line});
    } else if (m_recordCount == kMaxRecords + 1) {
        // The total is only known at the end; the message is finished then.
        m_tooManyFinding = qsizetype(m_result.findings.size());
        add(Severity::Error, line, 0, QString());
        if (m_tooManyFinding >= qsizetype(m_result.findings.size()))
            m_tooManyFinding = -1;
    }
}

// A confirmation that matches nothing is most likely a mistyped number, and
// the number it was meant for would still be refused: never let it pass.
void Intake::checkConfirmations()
{
    QSet<QString> said;
    for (qsizetype i = 0; i < m_options.confirmedIds.size(); ++i) {
        const QString &id = m_options.confirmedIds[i];
        if (said.contains(id))
            continue;
        said.insert(id);
        const QString which =
            QStringLiteral(
                "确认的身份证号（SCORE_QUERY_CONFIRMED_IDS 或 --confirm-id）中的第 %1 个%2")
                .arg(i + 1)
                .arg(shown(IdField, id));
        const bool idShaped = length(id) == idcard::kLength &&
                              isAsciiDigits(QStringView(id).first(17)) &&
                              (isAsciiDigit(id[17].unicode()) || id[17] == u'X');
        if (!idShaped) {
            add(Severity::Error, 0, 0,
                which + QStringLiteral("不是 18 位的身份证号；应为 17 位数字加一位数字或大写 X"));
        } else if (!id.endsWith(QStringLiteral("000"))) {
            add(Severity::Error, 0, 0,
                which + QStringLiteral("末尾不是 000，不需要确认；请检查是否抄错了号码"));
        } else if (!m_confirmedSeen.contains(id)) {
            add(Severity::Error, 0, 0,
                which + QStringLiteral("不在名单中：确认的号码要与名单里的一字不差；"
                                       "请检查是否抄错了号码"));
        }
    }
}

// Said once the whole file is known: a wrong check digit in a file whose ID
// column shows numbers elsewhere may be the spreadsheet's doing, not a typo.
void Intake::noteNumericIds()
{
    if (m_numericIdLine == 0)
        return;
    for (const size_t i : m_checkDigitFindings) {
        m_result.findings[i].message +=
            QStringLiteral("；本文件第 %1 行的身份证号像是被电子表格当成过数字，这个号码也可能因此"
                           "丢了数字（数字格式只保留 15 位有效数字），请对照原始资料核对")
                .arg(m_numericIdLine);
    }
}

IntakeResult Intake::run(const QByteArray &bytes)
{
    if (m_options.scoreDecimals < 0 || m_options.scoreDecimals > kMaxScoreDecimals ||
        m_options.scoreMax < kMinScoreMax || m_options.scoreMax > kMaxScoreMax) {
        add(Severity::Error, 0, 0,
            QStringLiteral("成绩的小数位数应为 0 到 %1，满分应为 %2 到 %3")
                .arg(kMaxScoreDecimals)
                .arg(kMinScoreMax)
                .arg(kMaxScoreMax));
        return std::move(m_result);
    }
    if (bytes.size() > kMaxFileBytes) {
        add(Severity::Error, 0, 0,
            QStringLiteral("文件有 %1 字节，超过了 %2 MiB 的上限，不像是考生名单")
                .arg(bytes.size())
                .arg(kMaxFileBytes >> 20));
        return std::move(m_result);
    }
    const csv::DecodedText decoded = csv::decodeText(bytes);
    if (!decoded.ok()) {
        add(Severity::Error, decoded.error.line, decoded.error.column, decoded.error.message);
        return std::move(m_result);
    }
    m_result.encoding = decoded.encoding;
    m_gb18030 = decoded.encoding == QStringLiteral("GB18030");

    csv::CsvReader reader(decoded.text);
    std::vector<Cell> cells;
    bool headerOk = false;
    if (reader.readRow(cells)) {
        headerOk = readHeader(cells, decoded.utf8Note);
        while (headerOk && reader.readRow(cells))
            checkRow(cells);
    }
    if (reader.failed()) {
        add(Severity::Error, reader.error().line, reader.error().column, reader.error().message);
    } else if (m_headerLine == 0) {
        add(Severity::Error, 0, 0,
            QStringLiteral("文件中没有内容：应有表头（%1）和至少一条记录").arg(expectedColumns()));
    } else if (headerOk && m_dataRows == 0) {
        add(Severity::Error, m_headerLine, 0, QStringLiteral("只有表头，没有任何考生记录"));
    }
    if (headerOk && !reader.failed())
        checkConfirmations();
    noteNumericIds();

    if (m_tooManyFinding >= 0) {
        m_result.findings[size_t(m_tooManyFinding)].message =
            QStringLiteral("名单共有 %1 条记录，超过了上限 %2 条（从本行的第 %3 条起超出）："
                           "程序的 16 位记录指针须能指到最后一条记录之后")
                .arg(m_recordCount)
                .arg(kMaxRecords)
                .arg(kMaxRecords + 1);
    }
    std::stable_sort(m_result.findings.begin(), m_result.findings.end(),
                     [](const Finding &a, const Finding &b) { return a.line < b.line; });
    return std::move(m_result);
}

} // namespace

bool IntakeResult::hasErrors() const
{
    return errorCount() > 0;
}

int IntakeResult::errorCount() const
{
    return unlistedErrors +
           int(std::count_if(findings.begin(), findings.end(),
                             [](const Finding &f) { return f.severity == Severity::Error; }));
}

int IntakeResult::warningCount() const
{
    return unlistedWarnings +
           int(std::count_if(findings.begin(), findings.end(),
                             [](const Finding &f) { return f.severity == Severity::Warning; }));
}

IntakeResult checkRoster(const QByteArray &fileBytes, const IntakeOptions &options)
{
    return Intake(options).run(fileBytes);
}

QString formatFinding(const QString &fileName, const Finding &finding)
{
    QString where = fileName;
    if (finding.line > 0) {
        where += QStringLiteral(":%1").arg(finding.line);
        if (finding.column > 0)
            where += QStringLiteral(":%1").arg(finding.column);
    }
    const QString severity =
        finding.severity == Severity::Error ? QStringLiteral("错误") : QStringLiteral("警告");
    return QStringLiteral("%1: %2: %3").arg(where, severity, finding.message);
}

QStringList splitIdList(QStringView text)
{
    QStringList out;
    QString current;
    CodePoints it(text);
    char32_t c = 0;
    const auto flush = [&] {
        if (!current.isEmpty())
            out << current;
        current.clear();
    };
    while (it.next(&c)) {
        if (c == ';' || c == ',' || c == 0xFF1B || c == 0xFF0C || csv::isWhiteSpace(c))
            flush();
        else
            current += fromCodePoint(c);
    }
    flush();
    return out;
}

QString maskIdCard(const QString &value)
{
    return maskMiddle(value, 6, 4, 5);
}

} // namespace roster
