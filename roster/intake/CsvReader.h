// Reading the office's CSV export: finding out how the bytes are encoded
// (UTF-8 with or without BOM, else GB18030 as a spreadsheet on Chinese Windows
// writes it) and splitting the text into rows of cells by RFC 4180. Knows
// nothing about rosters; RosterIntake checks what comes out.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

#include <vector>

namespace roster::csv {

// Where decoding failed, and why, in words for the finding.
struct DecodeError
{
    int line = 0;             // 1-based line the bad byte is on
    int column = 0;           // 1-based character column of the bad byte in that line
    qsizetype byteOffset = 0; // 0-based offset of the bad byte in the file
    QString message;
};

struct DecodedText
{
    QString text;      // without the BOM
    QString encoding;  // "UTF-8", "UTF-8 (BOM)" or "GB18030"; empty if undecodable
    DecodeError error; // only meaningful when encoding is empty
    // Set when GB18030 was chosen although the text read as UTF-8 for a
    // while: says where UTF-8 broke, in case the file is damaged UTF-8.
    QString utf8Note;

    bool ok() const { return !encoding.isEmpty(); }
};

// BOM: must be UTF-8. Otherwise valid UTF-8 is UTF-8, anything else is tried
// as GB18030; when that fails too the error names the line and byte.
DecodedText decodeText(QByteArrayView bytes);

// 0-based offset of the first byte of the first ill-formed UTF-8 sequence
// (overlong forms, surrogates and values past U+10FFFF included), or -1.
// `multiByteCount`, if given, gets the number of multi-byte sequences before.
qsizetype firstInvalidUtf8(QByteArrayView bytes, int *multiByteCount = nullptr);

// GB18030 to text with glibc's iconv. On failure returns false and sets
// `badOffset` to the 0-based offset of the first byte iconv refused (or 0 if
// iconv cannot convert from GB18030 at all).
bool decodeGb18030(QByteArrayView bytes, QString *text, qsizetype *badOffset);

// Spaces of every kind (ASCII, NBSP, U+3000 and the other Unicode spaces),
// tabs, line breaks and the invisible zero-width ones a copy-paste brings in.
bool isWhiteSpace(char32_t c);

struct Cell
{
    QString text;   // unquoted and with doubled quotes undone
    int line = 0;   // 1-based line the cell starts on
    int column = 0; // 1-based character column the cell starts at
    bool quoted = false;
};

struct CsvError
{
    int line = 0;
    int column = 0; // the character that broke the quoting
    QString message;
};

// Splits decoded text into rows. Line ends are CRLF, LF or a lone CR; quoted
// cells may hold commas, doubled quotes and line breaks. Lines that are empty
// or hold only white space are skipped. Columns count characters (code
// points), not UTF-16 units.
class CsvReader
{
public:
    // `text` must outlive the reader.
    explicit CsvReader(QStringView text);

    // The next row into `cells`. False at the end of the text, or on broken
    // quoting, after which failed() is true and nothing more is read.
    bool readRow(std::vector<Cell> &cells);

    bool failed() const { return m_failed; }
    const CsvError &error() const { return m_error; }

private:
    bool readCell(Cell &cell, bool *rowEnded);
    void advance();
    bool atLineEnd() const;
    void skipLineEnd();
    void fail(int line, int column, const QString &message);

    QStringView m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    bool m_failed = false;
    CsvError m_error;
};

} // namespace roster::csv
