#include "roster/intake/CsvReader.h"

#include "roster/intake/CharText.h"
#include "roster/intake/Format.h"
#include "roster/intake/Utf.h"

#include <climits>

namespace roster::csv {

namespace {

struct Place
{
    int line = 1;
    std::size_t lineStart = 0;
};

// The line a byte is on. CR and LF never occur inside a UTF-8 or GB18030
// multi-byte sequence, so counting them in the raw bytes is safe.
Place placeOf(std::string_view bytes, std::size_t offset)
{
    Place p;
    for (std::size_t i = 0; i < offset; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++p.line;
            p.lineStart = i + 1;
        }
    }
    return p;
}

int utf8Column(std::string_view bytes, std::size_t from, std::size_t offset)
{
    int column = 1;
    for (std::size_t i = from; i < offset; ++i) {
        if ((static_cast<unsigned char>(bytes[i]) & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

int gb18030Column(std::string_view bytes, std::size_t from, std::size_t offset)
{
    std::u16string prefix;
    std::size_t bad = 0;
    if (!decodeGb18030(bytes.substr(from, offset - from), &prefix, &bad))
        return 0;
    return characterCount(prefix) + 1;
}

std::string byteText(std::string_view bytes, std::size_t offset)
{
    return "0x" + upperHex(static_cast<unsigned char>(bytes[offset]), 2);
}

// "第 N 行（文件第 X 字节，从 1 起数）的字节 0xAB"
std::string whereText(std::string_view bytes, const Place &place, std::size_t offset)
{
    return fill("第 %1 行（文件第 %2 字节，从 1 起数）的字节 %3",
                {std::to_string(place.line), std::to_string(offset + 1), byteText(bytes, offset)});
}

// GB18030 files are still read, but "CSV（逗号分隔）" stores GBK only and
// turns rarer characters into "?", so the advice is UTF-8 alone.
constexpr std::string_view kReexportHint = "请在电子表格中重新导出：另存为“CSV UTF-8（逗号分隔）”";

bool startsWith(std::string_view bytes, std::string_view prefix)
{
    return bytes.substr(0, prefix.size()) == prefix;
}

} // namespace

bool isWhiteSpace(char32_t c)
{
    if (c < 0x80)
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    switch (c) {
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x180E:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x2060:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200D;
    }
}

std::optional<std::size_t> firstInvalidUtf8(std::string_view bytes, int *multiByteCount)
{
    int multi = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::size_t length = utf::sequenceLength(bytes.substr(i));
        if (length == 0)
            break;
        if (length > 1 && multi < INT_MAX)
            ++multi;
        i += length;
    }
    if (multiByteCount)
        *multiByteCount = multi;
    if (i < bytes.size())
        return i;
    return std::nullopt;
}

DecodedText decodeText(std::string_view bytes)
{
    DecodedText result;
    const auto fail = [&](std::size_t offset, int line, int column, std::string message) {
        result.error.byteOffset = offset;
        result.error.line = line;
        result.error.column = column;
        result.error.message = std::move(message);
        return result;
    };

    if (startsWith(bytes, "\xFF\xFE") || startsWith(bytes, "\xFE\xFF")) {
        return fail(0, 1, 1,
                    fill("文件以字节 %1 %2 开头，是 UTF-16 编码，不是 UTF-8 或 GB18030。",
                         {byteText(bytes, 0), byteText(bytes, 1)}) +
                        std::string(kReexportHint));
    }

    if (startsWith(bytes, "\xEF\xBB\xBF")) {
        const std::string_view body = bytes.substr(3);
        const std::optional<std::size_t> bad = firstInvalidUtf8(body);
        if (!bad) {
            // A second BOM right after the first goes too.
            result.text = utf::fromUtf8(body);
            result.encoding = "UTF-8 (BOM)";
            return result;
        }
        const std::size_t offset = *bad + 3;
        const Place place = placeOf(bytes, offset);
        return fail(offset, place.line,
                    utf8Column(bytes, place.lineStart == 0 ? 3 : place.lineStart, offset),
                    fill("文件以 UTF-8 的 BOM 开头，但%1 不是有效的 UTF-8。",
                         {whereText(bytes, place, offset)}) +
                        std::string(kReexportHint));
    }

    int multiByteCount = 0;
    const std::optional<std::size_t> invalidUtf8 = firstInvalidUtf8(bytes, &multiByteCount);
    if (!invalidUtf8) {
        result.text = utf::fromUtf8(bytes);
        result.encoding = "UTF-8";
        return result;
    }
    const std::size_t badUtf8 = *invalidUtf8;
    // A few Chinese characters read right as UTF-8 before the bad byte say
    // the file is UTF-8 with a damaged byte; GB18030 text rarely forms more
    // than one or two valid UTF-8 sequences in a row.
    const bool looksUtf8 = multiByteCount >= 4;
    const Place utf8Place = placeOf(bytes, badUtf8);
    std::size_t badGb = 0;
    if (decodeGb18030(bytes, &result.text, &badGb)) {
        result.encoding = "GB18030";
        if (looksUtf8) {
            result.utf8Note = fill("文件是按 GB18030 读入的，因为按 UTF-8 读，%1 无效；"
                                   "若文件本是 UTF-8，请修正这个字节或重新导出",
                                   {whereText(bytes, utf8Place, badUtf8)});
        }
        return result;
    }
    result.text.clear();

    if (badGb == badUtf8) {
        return fail(badUtf8, utf8Place.line, utf8Column(bytes, utf8Place.lineStart, badUtf8),
                    fill("%1 既不是有效的 UTF-8 也不是有效的 GB18030。",
                         {whereText(bytes, utf8Place, badUtf8)}) +
                        std::string(kReexportHint));
    }
    const Place gbPlace = placeOf(bytes, badGb);
    const std::string atUtf8 = whereText(bytes, utf8Place, badUtf8);
    const std::string atGb = whereText(bytes, gbPlace, badGb);
    if (looksUtf8) {
        return fail(badUtf8, utf8Place.line, utf8Column(bytes, utf8Place.lineStart, badUtf8),
                    fill("文件既不是有效的 UTF-8 也不是有效的 GB18030：按 UTF-8 读，%1 无效"
                         "（按 GB18030 读，%2 无效）。",
                         {atUtf8, atGb}) +
                        std::string(kReexportHint));
    }
    return fail(badGb, gbPlace.line, gb18030Column(bytes, gbPlace.lineStart, badGb),
                fill("文件既不是有效的 UTF-8 也不是有效的 GB18030：按 GB18030 读，%1 无效"
                     "（按 UTF-8 读，%2 无效）。",
                     {atGb, atUtf8}) +
                    std::string(kReexportHint));
}

CsvReader::CsvReader(std::u16string_view text)
    : m_text(text)
{}

void CsvReader::advance()
{
    // The second half of a surrogate pair is not a character of its own.
    if (!utf::isLowSurrogate(m_text[m_pos]))
        ++m_column;
    ++m_pos;
}

bool CsvReader::atLineEnd() const
{
    const char16_t c = m_text[m_pos];
    return c == u'\n' || c == u'\r';
}

void CsvReader::skipLineEnd()
{
    if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
        ++m_pos;
    ++m_pos;
    ++m_line;
    m_column = 1;
}

void CsvReader::fail(int line, int column, std::string message)
{
    m_failed = true;
    m_error.line = line;
    m_error.column = column;
    m_error.message = std::move(message);
}

bool CsvReader::readRow(std::vector<Cell> &cells)
{
    cells.clear();
    if (m_failed)
        return false;
    for (;;) {
        if (m_pos >= m_text.size())
            return false;
        // Look ahead over a line of nothing but white space; such lines are
        // left-overs of the export, not rows. The quote is not white space,
        // so this never looks into a quoted cell.
        std::size_t p = m_pos;
        while (p < m_text.size() && m_text[p] != u'\n' && m_text[p] != u'\r' &&
               isWhiteSpace(m_text[p]))
            ++p;
        if (p >= m_text.size()) {
            m_pos = p;
            return false;
        }
        if (m_text[p] != u'\n' && m_text[p] != u'\r')
            break;
        m_pos = p;
        skipLineEnd();
    }
    for (;;) {
        Cell cell;
        bool rowEnded = false;
        if (!readCell(cell, &rowEnded))
            return false;
        cells.push_back(std::move(cell));
        if (rowEnded)
            return true;
    }
}

bool CsvReader::readCell(Cell &cell, bool *rowEnded)
{
    const std::size_t size = m_text.size();
    cell.line = m_line;
    cell.column = m_column;
    if (m_pos < size && m_text[m_pos] == u'"') {
        cell.quoted = true;
        advance();
        std::size_t chunk = m_pos;
        for (;;) {
            if (m_pos >= size) {
                fail(cell.line, cell.column,
                     "引号未闭合：从这里开始的带引号的单元格直到文件末尾都没有结束引号；"
                     "请检查是否少了一个引号");
                return false;
            }
            const char16_t c = m_text[m_pos];
            if (c == u'"') {
                cell.text.append(m_text.substr(chunk, m_pos - chunk));
                advance();
                if (m_pos < size && m_text[m_pos] == u'"') {
                    cell.text.push_back(u'"');
                    advance();
                    chunk = m_pos;
                    continue;
                }
                break;
            }
            if (c == u'\n' || c == u'\r')
                skipLineEnd(); // the line break stays part of the value
            else
                advance();
        }
        if (m_pos < size && m_text[m_pos] != u',' && !atLineEnd()) {
            const char16_t c = m_text[m_pos];
            const char32_t code = utf::isHighSurrogate(c) && m_pos + 1 < size
                                      ? utf::fromSurrogates(c, m_text[m_pos + 1])
                                      : char32_t(c);
            fail(m_line, m_column,
                 fill("结束引号后面还有字符%1；结束引号后应紧跟逗号或换行，"
                      "值中的引号要写成两个引号（\"\"）",
                      {charText(code)}));
            return false;
        }
    } else {
        const std::size_t start = m_pos;
        while (m_pos < size && m_text[m_pos] != u',' && !atLineEnd()) {
            if (m_text[m_pos] == u'"') {
                fail(m_line, m_column,
                     "没有用引号括起的单元格中间出现了引号；含引号的值应整体用引号括起，"
                     "值中的引号写成两个引号（\"\"）");
                return false;
            }
            advance();
        }
        cell.text = m_text.substr(start, m_pos - start);
    }

    if (m_pos >= size) {
        *rowEnded = true;
    } else if (m_text[m_pos] == u',') {
        advance();
        *rowEnded = false;
    } else {
        skipLineEnd();
        *rowEnded = true;
    }
    return true;
}

} // namespace roster::csv
