// Reading the office's CSV export: finding out how the bytes are encoded
// (UTF-8 with or without BOM, else GB18030 as a spreadsheet on Chinese Windows
// writes it) and splitting the text into rows of cells by RFC 4180. Knows
// nothing about rosters; RosterIntake checks what comes out. Texts are
// UTF-16 as the records hold them, messages UTF-8.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace roster::csv {

// Where decoding failed, and why, in words for the finding.
struct DecodeError
{
    int line = 0;               // 1-based line the bad byte is on
    int column = 0;             // 1-based character column of the bad byte in that line
    std::size_t byteOffset = 0; // 0-based offset of the bad byte in the file
    std::string message;
};

struct DecodedText
{
    std::u16string text;  // without the BOM
    std::string encoding; // "UTF-8", "UTF-8 (BOM)" or "GB18030"; empty if undecodable
    DecodeError error;    // only meaningful when encoding is empty
    // Set when GB18030 was chosen although the text read as UTF-8 for a
    // while: says where UTF-8 broke, in case the file is damaged UTF-8.
    std::string utf8Note;

    bool ok() const { return !encoding.empty(); }
};

// BOM: must be UTF-8. Otherwise valid UTF-8 is UTF-8, anything else is tried
// as GB18030; when that fails too the error names the line and byte.
DecodedText decodeText(std::string_view bytes);

// 0-based offset of the first byte of the first ill-formed UTF-8 sequence
// (overlong forms, surrogates and values past U+10FFFF included), or nothing.
// `multiByteCount`, if given, gets the number of multi-byte sequences before.
std::optional<std::size_t> firstInvalidUtf8(std::string_view bytes, int *multiByteCount = nullptr);

// GB18030 to text by the platform's converter (Gb18030.h). On failure
// returns false and sets `badOffset` to the 0-based offset of the first
// byte that is not GB18030.
bool decodeGb18030(std::string_view bytes, std::u16string *text, std::size_t *badOffset);

// Spaces of every kind (ASCII, NBSP, U+3000 and the other Unicode spaces),
// tabs, line breaks and the invisible zero-width ones a copy-paste brings in.
bool isWhiteSpace(char32_t c);

struct Cell
{
    std::u16string text; // unquoted and with doubled quotes undone
    int line = 0;        // 1-based line the cell starts on
    int column = 0;      // 1-based character column the cell starts at
    bool quoted = false;
};

struct CsvError
{
    int line = 0;
    int column = 0; // the character that broke the quoting
    std::string message;
};

// Splits decoded text into rows. Line ends are CRLF, LF or a lone CR; quoted
// cells may hold commas, doubled quotes and line breaks. Lines that are empty
// or hold only white space are skipped. Columns count characters (code
// points), not UTF-16 units.
class CsvReader
{
public:
    // `text` must outlive the reader.
    explicit CsvReader(std::u16string_view text);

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
    void fail(int line, int column, std::string message);

    std::u16string_view m_text;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    bool m_failed = false;
    CsvError m_error;
};

} // namespace roster::csv
