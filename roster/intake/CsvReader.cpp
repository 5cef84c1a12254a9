#include "roster/intake/CsvReader.h"

#include "roster/intake/CharText.h"

#include <climits>
#include <iconv.h>

namespace roster::csv {

namespace {

// glibc writes UTF-16 in the byte order asked for; ask for the host's so the
// output can be used as QChar data directly.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char *kUtf16Host = "UTF-16LE";
#else
constexpr const char *kUtf16Host = "UTF-16BE";
#endif

class Iconv
{
public:
    Iconv(const char *to, const char *from)
        : m_cd(iconv_open(to, from))
    {}
    ~Iconv()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return m_cd; }

private:
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

struct Place
{
    int line = 1;
    qsizetype lineStart = 0;
};

// The line a byte is on. CR and LF never occur inside a UTF-8 or GB18030
// multi-byte sequence, so counting them in the raw bytes is safe.
Place placeOf(QByteArrayView bytes, qsizetype offset)
{
    Place p;
    for (qsizetype i = 0; i < offset; ++i) {
        const char c = bytes[i];
        if (c == '\n' || (c == '\r' && (i + 1 >= bytes.size() || bytes[i + 1] != '\n'))) {
            ++p.line;
            p.lineStart = i + 1;
        }
    }
    return p;
}

int utf8Column(QByteArrayView bytes, qsizetype from, qsizetype offset)
{
    int column = 1;
    for (qsizetype i = from; i < offset; ++i) {
        if ((uchar(bytes[i]) & 0xC0) != 0x80)
            ++column;
    }
    return column;
}

int codePointCount(QStringView text)
{
    int n = 0;
    for (const QChar c : text) {
        if (!c.isLowSurrogate())
            ++n;
    }
    return n;
}

int gb18030Column(QByteArrayView bytes, qsizetype from, qsizetype offset)
{
    QString prefix;
    qsizetype bad = 0;
    if (!decodeGb18030(bytes.sliced(from, offset - from), &prefix, &bad))
        return 0;
    return codePointCount(prefix) + 1;
}

QString byteText(QByteArrayView bytes, qsizetype offset)
{
    return QStringLiteral("0x%1").arg(
        QString::number(uchar(bytes[offset]), 16).toUpper().rightJustified(2, u'0'));
}

// "第 N 行（文件第 X 字节，从 1 起数）的字节 0xAB"
QString whereText(QByteArrayView bytes, const Place &place, qsizetype offset)
{
    return QStringLiteral("第 %1 行（文件第 %2 字节，从 1 起数）的字节 %3")
        .arg(place.line)
        .arg(offset + 1)
        .arg(byteText(bytes, offset));
}

// GB18030 files are still read, but "CSV（逗号分隔）" stores GBK only and
// turns rarer characters into "?", so the advice is UTF-8 alone.
QString reexportHint()
{
    return QStringLiteral("请在电子表格中重新导出：另存为“CSV UTF-8（逗号分隔）”");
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

qsizetype firstInvalidUtf8(QByteArrayView bytes, int *multiByteCount)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.data());
    const qsizetype n = bytes.size();
    int multi = 0;
    qsizetype i = 0;
    while (i < n) {
        const uchar c = p[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uchar low = 0x80;
        uchar high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c == 0xE0) {
            length = 3;
            low = 0xA0; // shorter forms are overlong
        } else if (c == 0xED) {
            length = 3;
            high = 0x9F; // U+D800..DFFF are surrogates
        } else if (c >= 0xE1 && c <= 0xEF) {
            length = 3;
        } else if (c == 0xF0) {
            length = 4;
            low = 0x90;
        } else if (c >= 0xF1 && c <= 0xF3) {
            length = 4;
        } else if (c == 0xF4) {
            length = 4;
            high = 0x8F; // nothing past U+10FFFF
        } else {
            break;
        }
        if (n - i < length || p[i + 1] < low || p[i + 1] > high)
            break;
        bool ok = true;
        for (int k = 2; k < length; ++k)
            ok = ok && (p[i + k] & 0xC0) == 0x80;
        if (!ok)
            break;
        if (multi < INT_MAX)
            ++multi;
        i += length;
    }
    if (multiByteCount)
        *multiByteCount = multi;
    return i < n ? i : -1;
}

bool decodeGb18030(QByteArrayView bytes, QString *text, qsizetype *badOffset)
{
    Iconv cd(kUtf16Host, "GB18030");
    if (!cd.valid()) {
        *badOffset = 0;
        return false;
    }
    // One byte never yields more than one UTF-16 unit, and four bytes at
    // most two, so the output fits in as many units as there are bytes.
    QString out(bytes.size(), Qt::Uninitialized);
    char *in = const_cast<char *>(bytes.data());
    size_t inLeft = size_t(bytes.size());
    char *outPtr = reinterpret_cast<char *>(out.data());
    size_t outLeft = size_t(out.size()) * sizeof(QChar);
    const size_t rc = iconv(cd.handle(), &in, &inLeft, &outPtr, &outLeft);
    if (rc == size_t(-1) || inLeft != 0) {
        *badOffset = in - bytes.data();
        return false;
    }
    out.truncate((outPtr - reinterpret_cast<char *>(out.data())) / qsizetype(sizeof(QChar)));
    *text = std::move(out);
    return true;
}

DecodedText decodeText(QByteArrayView bytes)
{
    DecodedText result;
    const auto fail = [&](qsizetype offset, int line, int column, const QString &message) {
        result.error.byteOffset = offset;
        result.error.line = line;
        result.error.column = column;
        result.error.message = message;
        return result;
    };

    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        return fail(0, 1, 1,
                    QStringLiteral("文件以字节 %1 %2 开头，是 UTF-16 编码，不是 UTF-8 或 GB18030。")
                            .arg(byteText(bytes, 0), byteText(bytes, 1)) +
                        reexportHint());
    }

    if (bytes.startsWith("\xEF\xBB\xBF")) {
        const QByteArrayView body = bytes.sliced(3);
        const qsizetype bad = firstInvalidUtf8(body);
        if (bad < 0) {
            result.text = QString::fromUtf8(body);
            result.encoding = QStringLiteral("UTF-8 (BOM)");
            return result;
        }
        const qsizetype offset = bad + 3;
        const Place place = placeOf(bytes, offset);
        return fail(offset, place.line,
                    utf8Column(bytes, place.lineStart == 0 ? 3 : place.lineStart, offset),
                    QStringLiteral("文件以 UTF-8 的 BOM 开头，但%1 不是有效的 UTF-8。")
                            .arg(whereText(bytes, place, offset)) +
                        reexportHint());
    }

    int multiByteCount = 0;
    const qsizetype badUtf8 = firstInvalidUtf8(bytes, &multiByteCount);
    if (badUtf8 < 0) {
        result.text = QString::fromUtf8(bytes);
        result.encoding = QStringLiteral("UTF-8");
        return result;
    }
    // A few Chinese characters read right as UTF-8 before the bad byte say
    // the file is UTF-8 with a damaged byte; GB18030 text rarely forms more
    // than one or two valid UTF-8 sequences in a row.
    const bool looksUtf8 = multiByteCount >= 4;
    const Place utf8Place = placeOf(bytes, badUtf8);
    qsizetype badGb = 0;
    if (decodeGb18030(bytes, &result.text, &badGb)) {
        result.encoding = QStringLiteral("GB18030");
        if (looksUtf8) {
            result.utf8Note = QStringLiteral("文件是按 GB18030 读入的，因为按 UTF-8 读，%1 无效；"
                                             "若文件本是 UTF-8，请修正这个字节或重新导出")
                                  .arg(whereText(bytes, utf8Place, badUtf8));
        }
        return result;
    }
    result.text.clear();

    if (badGb == badUtf8) {
        return fail(badUtf8, utf8Place.line, utf8Column(bytes, utf8Place.lineStart, badUtf8),
                    QStringLiteral("%1 既不是有效的 UTF-8 也不是有效的 GB18030。")
                            .arg(whereText(bytes, utf8Place, badUtf8)) +
                        reexportHint());
    }
    const Place gbPlace = placeOf(bytes, badGb);
    const QString atUtf8 = whereText(bytes, utf8Place, badUtf8);
    const QString atGb = whereText(bytes, gbPlace, badGb);
    if (looksUtf8) {
        return fail(
            badUtf8, utf8Place.line, utf8Column(bytes, utf8Place.lineStart, badUtf8),
            QStringLiteral("文件既不是有效的 UTF-8 也不是有效的 GB18030：按 UTF-8 读，%1 无效"
                           "（按 GB18030 读，%2 无效）。")
                    .arg(atUtf8, atGb) +
                reexportHint());
    }
    return fail(badGb, gbPlace.line, gb18030Column(bytes, gbPlace.lineStart, badGb),
                QStringLiteral("文件既不是有效的 UTF-8 也不是有效的 GB18030：按 GB18030 读，%1 无效"
                               "（按 UTF-8 读，%2 无效）。")
                        .arg(atGb, atUtf8) +
                    reexportHint());
}

CsvReader::CsvReader(QStringView text)
    : m_text(text)
{}

void CsvReader::advance()
{
    // The second half of a surrogate pair is not a character of its own.
    if (!m_text[m_pos].isLowSurrogate())
        ++m_column;
    ++m_pos;
}

bool CsvReader::atLineEnd() const
{
    const QChar c = m_text[m_pos];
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

void CsvReader::fail(int line, int column, const QString &message)
{
    m_failed = true;
    m_error.line = line;
    m_error.column = column;
    m_error.message = message;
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
        qsizetype p = m_pos;
        while (p < m_text.size() && m_text[p] != u'\n' && m_text[p] != u'\r' &&
               isWhiteSpace(m_text[p].unicode()))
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
    const qsizetype size = m_text.size();
    cell.line = m_line;
    cell.column = m_column;
    if (m_pos < size && m_text[m_pos] == u'"') {
        cell.quoted = true;
        advance();
        qsizetype chunk = m_pos;
        for (;;) {
            if (m_pos >= size) {
                fail(cell.line, cell.column,
                     QStringLiteral(
                         "引号未闭合：从这里开始的带引号的单元格直到文件末尾都没有结束引号；"
                         "请检查是否少了一个引号"));
                return false;
            }
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                cell.text.append(m_text.sliced(chunk, m_pos - chunk));
                advance();
                if (m_pos < size && m_text[m_pos] == u'"') {
                    cell.text.append(u'"');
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
            const QChar c = m_text[m_pos];
            const char32_t code = c.isHighSurrogate() && m_pos + 1 < size
                                      ? QChar::surrogateToUcs4(c, m_text[m_pos + 1])
                                      : char32_t(c.unicode());
            fail(m_line, m_column,
                 QStringLiteral("结束引号后面还有字符%1；结束引号后应紧跟逗号或换行，"
                                "值中的引号要写成两个引号（\"\"）")
                     .arg(charText(code)));
            return false;
        }
    } else {
        const qsizetype start = m_pos;
        while (m_pos < size && m_text[m_pos] != u',' && !atLineEnd()) {
            if (m_text[m_pos] == u'"') {
                fail(m_line, m_column,
                     QStringLiteral(
                         "没有用引号括起的单元格中间出现了引号；含引号的值应整体用引号括起，"
                         "值中的引号写成两个引号（\"\"）"));
                return false;
            }
            advance();
        }
        cell.text = m_text.sliced(start, m_pos - start).toString();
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
