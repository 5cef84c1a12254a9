/*
 * Checks settings that arrive as text and gives back a usable value or a Chinese message showing
 * how to write it. The check functions return a Checked, with an error in `message` and a remark
 * about a rewritten value in `note`; the problem functions return just the message, empty when the
 * text is accepted. No state is kept between calls, and numbers go through the strict
 * wholeNumber(), so signs, spaces and trailing text are refused alike everywhere.
 */
#include "roster/values/BuildValues.h"

#include <algorithm>
#include <charconv>

namespace roster::values {

namespace {

// Unlike std::isdigit, this ignores the locale and accepts negative chars, which UTF-8 bytes can
// be.
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool allDigits(std::string_view s)
{
    // all_of is true for an empty range, so emptiness is refused separately.
    return !s.empty() && std::all_of(s.begin(), s.end(), isDigit);
}

// A whole number of ASCII digits, nothing else; none if it overflows.
std::optional<std::uint64_t> wholeNumber(std::string_view s)
{
    // Leading zeros pass, so "007" is 7; callers that care about the spelling test the text as
    // well.
    if (!allDigits(s))
        return std::nullopt;
    std::uint64_t n = 0;
    // from_chars reports a value beyond 64 bits, such as 18446744073709551616, through `ec`
    // instead of wrapping.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
    if (ec != std::errc() || end != s.data() + s.size())
        return std::nullopt;
    return n;
}

// Characters, not bytes: the lead bytes of UTF-8.
std::size_t characterCount(std::string_view s)
{
    // Continuation bytes look like 10xxxxxx and are left out: "号1" has 4 bytes but counts as 2.
    return std::size_t(std::count_if(
        s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string replaceAll(std::string s, std::string_view from, std::string_view to)
{
    // The search resumes after the inserted text, so a `to` that contains `from` is not replaced
    // again. `from` must not be empty, as it would match at every position.
    for (std::size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// Accepts a mobile number, or area code, number and optional extension. "0551-1234567-8001" has
// its dash at 4, which leaves "1234567-8001"; the next dash gives a 7-digit number and a 4-digit
// extension.
bool isPhoneForm(std::string_view p)
{
    if (p.size() == 11 && p[0] == '1')
        return allDigits(p);
    const std::size_t dash = p.find('-');
    // The dash position is tested before p[0], so an empty string never gets that far.
    if (dash == std::string_view::npos || (dash != 3 && dash != 4) || p[0] != '0' ||
        !allDigits(p.substr(0, dash)))
        return false;
    const std::string_view rest = p.substr(dash + 1);
    const std::size_t ext = rest.find('-');
    // Without a second dash `ext` is npos, and substr takes all of the rest.
    const std::string_view number = rest.substr(0, ext);
    if (!allDigits(number) || number.size() < 7 || number.size() > 8)
        return false;
    if (ext == std::string_view::npos)
        return true;
    const std::string_view extension = rest.substr(ext + 1);
    // A trailing dash leaves an empty extension, which allDigits refuses.
    return allDigits(extension) && extension.size() <= 6;
}

std::string str(std::uint64_t n)
{
    return std::to_string(n);
}

// A value's name before more text: an option name takes a space after it,
// a name that ends in Chinese brackets does not.
std::string spaced(std::string_view name)
{
    const bool ascii = !name.empty() && static_cast<unsigned char>(name.back()) < 0x80;
    return std::string(name) + (ascii ? " " : "");
}

} // namespace

Checked<std::string> checkPhone(std::string_view given)
{
    static constexpr std::string_view kFullWidthDigits[] = {"０", "１", "２", "３", "４",
                                                            "５", "６", "７", "８", "９"};
    // Full-width digits, the full-width hyphen and "转" become ASCII before the form is judged:
    // "０５５１－１２３４５６７转８００１" turns into "0551-1234567-8001". Spaces and brackets are left in and so
    // fail.
    std::string phone(given);
    for (int d = 0; d < 10; ++d)
        phone = replaceAll(phone, kFullWidthDigits[d], std::string(1, char('0' + d)));
    phone = replaceAll(phone, "－", "-");
    phone = replaceAll(phone, "转", "-");
    // The rewritten text is returned even when its form is wrong, so `message` has to be checked
    // before the value is used.
    Checked<std::string> out{phone, {}, {}};
    if (isPhoneForm(phone) && phone != given) {
        out.note = "SCORE_QUERY_CONTACT_PHONE（咨询电话）：「" + std::string(given) + "」按「" +
                   phone + "」写入程序。";
    } else if (!isPhoneForm(phone)) {
        out.message = "SCORE_QUERY_CONTACT_PHONE（咨询电话）「" + std::string(given) +
                      "」的写法不对。\n"
                      "固定电话：区号（3 或 4 位，以 0 开头）、-、号码（7 或 8 位），\n"
                      "  例如 0551-1234567、010-12345678；\n"
                      "有分机号时，用 - 接在后面，例如 0551-1234567-8001；\n"
                      "手机号码：11 位，例如 13912345678。\n"
                      "号码中不要有空格或括号。";
    }
    return out;
}

std::string titleProblem(std::string_view title)
{
    if (title.empty()) {
        return "SCORE_QUERY_APP_TITLE（标题）不能为空。\n"
               "请写上查询不到时提示框顶上的文字，\n"
               "例如 -DSCORE_QUERY_APP_TITLE=\"2024年霁县教师招聘笔试成绩查询\"。";
    }
    // The search goes byte by byte, which is sound in UTF-8: no byte of a multi-byte character
    // equals an ASCII one.
    if (title.find_first_of("\"\\\n\r") != std::string_view::npos) {
        return "SCORE_QUERY_APP_TITLE（标题）中不能有英文双引号 \"、反斜杠 \\ 或换行。\n"
               "请删去它们，引号可以改用中文引号“”。";
    }
    return {};
}

std::string versionProblem(std::string_view version, std::string_view projectVersion)
{
    // Empty is allowed, because releaseVersion() then makes up the version itself.
    if (version.empty())
        return {};
    const std::size_t plus = version.find('+');
    const std::string_view numbers = version.substr(0, plus);
    bool ok = true;
    int parts = 0;
    // For "1.0.1+b2" the numbers are "1.0.1": `from` goes 0, 2, 4, 6 and stops with 3 parts. The
    // <= gives a trailing dot one more round, whose empty part fails, so "1.0." is refused.
    for (std::size_t from = 0; ok && from <= numbers.size(); ++parts) {
        const std::size_t dot = std::min(numbers.find('.', from), numbers.size());
        const auto n = wholeNumber(numbers.substr(from, dot - from));
        ok = n && *n <= 65535;
        from = dot + 1;
    }
    ok = ok && parts == 3;
    if (ok && plus != std::string_view::npos) {
        // Everything after the first +; a second + is not among the permitted characters, and
        // "1.0.1+" fails for its empty tag.
        const std::string_view tag = version.substr(plus + 1);
        ok = !tag.empty() && std::all_of(tag.begin(), tag.end(), [](char c) {
            return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.';
        });
    }
    if (ok)
        return {};
    return "SCORE_QUERY_VERSION（版本号）「" + std::string(version) +
           "」的写法不对。\n"
           "应为用 . 隔开的 3 个整数，每个不超过 65535，例如 1.0.1；\n"
           "后面可以加 + 和字母、数字，例如 1.0.1+b2。\n"
           "留空时，版本号是 " +
           std::string(projectVersion) + "+封存后名单的摘要的前 8 位。";
}

// A given version is returned unchecked, so versionProblem() belongs before this. Otherwise
// "1.0.1" with a digest starting "0a1b2c3d4e" gives "1.0.1+0a1b2c3d".
std::string releaseVersion(std::string_view version, std::string_view projectVersion,
                           std::string_view tablesDigestHex)
{
    if (!version.empty())
        return std::string(version);
    return std::string(projectVersion) + "+" + std::string(tablesDigestHex.substr(0, 8));
}

// Tests each number against its own range first, then the two together, and returns at the first
// failure with `value` left at its default.
Checked<Strength> checkStrength(std::string_view opslimit, std::string_view memlimitMib,
                                const Names &names)
{
    Checked<Strength> out;
    const auto ops = wholeNumber(opslimit);
    if (!ops || *ops < 1 || *ops > kMaxOpslimit) {
        out.message = std::string(names.opslimit) + "「" + std::string(opslimit) +
                      "」不对。\n应为 1 到 " + str(kMaxOpslimit) + " 的整数，默认 " +
                      str(kDefaultOpslimit) + "。";
        return out;
    }
    const auto mib = wholeNumber(memlimitMib);
    if (!mib || *mib < kMinMemlimitMib || *mib > kMaxMemlimitMib) {
        out.message = std::string(names.memlimitMib) + "「" + std::string(memlimitMib) +
                      "」不对。\n应为 " + str(kMinMemlimitMib) + " 到 " + str(kMaxMemlimitMib) +
                      " 的整数，单位 MiB，默认 " + str(kDefaultMemlimitMib) +
                      "（每次查询都要用这么多内存）。";
        return out;
    }
    // Two numbers in range can still be too weak together. More passes make up for less memory: if
    // the minimum were 64, this test would accept 1 × 64 and 2 × 32 but not 1 × 63.
    if (*ops * *mib < kMinPassedMib) {
        out.message = spaced(names.opslimit) + "× " + spaced(names.memlimitMib) + "是 " +
                      str(*ops * *mib) + "。\n至少要 " + str(kMinPassedMib) + "，例如 1 遍 " +
                      str(kMinPassedMib) + " MiB，或 2 遍 " + str(kMinPassedMib / 2) + " MiB。";
        return out;
    }
    out.value = {*ops, *mib};
    return out;
}

std::string seedProblem(std::string_view seed, const Names &names)
{
    // Compared by ASCII ranges, so accented or Chinese letters are refused whatever the locale.
    const bool ok = !seed.empty() && std::all_of(seed.begin(), seed.end(), [](char c) {
        return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' ||
               c == '_' || c == '-';
    });
    if (ok)
        return {};
    return std::string(names.seed) + "「" + std::string(seed) +
           "」不对。\n种子只能含字母、数字、.、_ 和 -，也可以留空。";
}

Checked<int> checkScoreDecimals(std::string_view text, const Names &names)
{
    const auto n = wholeNumber(text);
    // The length test refuses "02", which wholeNumber reads as 2. A failure returns 0, also a
    // valid number of decimals, so only `message` tells them apart.
    if (n && *n <= std::uint64_t(kMaxScoreDecimals) && text.size() == 1)
        return {int(*n), {}, {}};
    return {0,
            std::string(names.scoreDecimals) + " 是 '" + std::string(text) +
                "'：应为成绩最多的小数位数，0 到 " + std::to_string(kMaxScoreDecimals) + " 的整数",
            {}};
}

Checked<int> checkScoreMax(std::string_view text, const Names &names)
{
    const auto n = wholeNumber(text);
    // text[0] is read only once `n` holds a value, which proves the text isn't empty. The test
    // refuses spellings like "0100".
    if (n && text[0] != '0' && *n >= std::uint64_t(kMinScoreMax) &&
        *n <= std::uint64_t(kMaxScoreMax))
        return {int(*n), {}, {}};
    return {0,
            std::string(names.scoreMax) + " 是 '" + std::string(text) + "'：应为本次考试的满分，" +
                std::to_string(kMinScoreMax) + " 到 " + std::to_string(kMaxScoreMax) + " 的整数",
            {}};
}

// Splits at ASCII or full-width separators and drops empty items: "A;；B," gives "A" and "B". Order
// and duplicates are kept, and the items are not validated here.
std::vector<std::string> splitIdList(std::string_view text)
{
    static constexpr std::string_view kWideSeparators[] = {"，", "；", "　"};
    std::vector<std::string> out;
    std::string current;
    const auto flush = [&] {
        if (!current.empty())
            out.push_back(current);
        current.clear();
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // The range from tab to carriage return also takes in line feed, vertical tab and form
        // feed.
        if (c == ';' || c == ',' || c == ' ' || (c >= '\t' && c <= '\r')) {
            flush();
            ++i;
            continue;
        }
        // The full-width separators take several bytes each, so they are matched as strings at `i`
        // and skipped whole. Other characters are copied a byte at a time, and UTF-8 rules out a
        // match starting inside one.
        const auto wide =
            std::find_if(std::begin(kWideSeparators), std::end(kWideSeparators),
                         [&](std::string_view s) { return text.substr(i).starts_with(s); });
        if (wide != std::end(kWideSeparators)) {
            flush();
            i += wide->size();
            continue;
        }
        current += c;
        ++i;
    }
    // The last item has no separator after it to push it out.
    flush();
    return out;
}

// Returns the latter part of a sentence, to follow whatever the caller writes before it. It states
// the length but does not repeat the ID number.
std::string confirmedIdProblem(std::string_view id)
{
    if (!allDigits(id) || !id.ends_with("000")) {
        return "（" + std::to_string(characterCount(id)) +
               " 个字符）不是末尾为 000 的 18 位身份证号：这里只列出核对过的、末尾为 000 "
               "的身份证号，"
               "多个号码用英文分号 ; 隔开，整个值放在英文双引号里";
    }
    // Only ASCII digits are left by now, so bytes equal digits: "12000" gets here and is reported
    // as having 5.
    if (id.size() != 18)
        return "有 " + std::to_string(id.size()) + " 位，应为 18 位身份证号";
    return {};
}

} // namespace roster::values
