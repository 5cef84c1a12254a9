#include "RosterCsv.h"

#include "ProgramWindows.h"
#include "tests/win32/drive/WindowTools.h"

#include <windows.h>

#include <array>

namespace driver {

namespace {

std::wstring trimmed(std::wstring s)
{
    const auto blank = [](wchar_t c) {
        return c == L' ' || c == L'\t';
    };
    while (!s.empty() && blank(s.back()))
        s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i]))
        ++i;
    return s.substr(i);
}

// One line's fields; a quoted field may hold commas and doubled quotes.
std::vector<std::wstring> fields(const std::wstring &line)
{
    std::vector<std::wstring> out(1);
    bool quoted = false;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const wchar_t c = line[i];
        if (quoted) {
            if (c == L'"' && i + 1 < line.size() && line[i + 1] == L'"') {
                out.back() += L'"';
                ++i;
            } else if (c == L'"') {
                quoted = false;
            } else {
                out.back() += c;
            }
        } else if (c == L'"') {
            quoted = true;
        } else if (c == L',') {
            out.emplace_back();
        } else {
            out.back() += c;
        }
    }
    for (std::wstring &f : out)
        f = trimmed(f);
    return out;
}

} // namespace

RosterCsv RosterCsv::read(const std::wstring &path)
{
    RosterCsv roster;
    std::optional<std::string> file = readFile(path);
    if (!file) {
        roster.error = "cannot open " + utf8(path);
        return roster;
    }
    std::string &bytes = *file;
    if (bytes.rfind("\xEF\xBB\xBF", 0) == 0)
        bytes.erase(0, 3);
    const std::wstring text = wide(bytes);
    if (text.empty()) {
        roster.error = "not UTF-8 text: " + utf8(path);
        return roster;
    }

    std::vector<std::wstring> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }

    const std::array<std::wstring, 4> names = {L"身份证号", L"准考证号", L"姓名", L"成绩"};
    std::array<std::size_t, 4> column{};
    const std::vector<std::wstring> header = fields(lines.empty() ? L"" : lines.front());
    for (std::size_t n = 0; n < names.size(); ++n) {
        std::size_t i = 0;
        while (i < header.size() && header[i] != names[n])
            ++i;
        if (i == header.size()) {
            roster.error = "no column " + utf8(names[n]) + " in the header";
            return roster;
        }
        column[n] = i;
    }
    for (std::size_t l = 1; l < lines.size(); ++l) {
        if (trimmed(lines[l]).empty())
            continue;
        const std::vector<std::wstring> f = fields(lines[l]);
        const auto at = [&](std::size_t n) {
            return column[n] < f.size() ? f[column[n]] : L"";
        };
        roster.records.push_back({int(l + 1), at(0), at(1), at(2), at(3)});
    }
    if (roster.records.size() < 2)
        roster.error = "fewer than two records in " + utf8(path);
    return roster;
}

std::optional<Record> RosterCsv::firstWithX() const
{
    for (const Record &r : records)
        if (!r.id.empty() && r.id.back() == L'X')
            return r;
    return std::nullopt;
}

std::optional<Record> RosterCsv::firstAbsent() const
{
    for (const Record &r : records)
        if (r.score == wideOf(design::kAbsentMarker))
            return r;
    return std::nullopt;
}

bool RosterCsv::holds(const std::wstring &id, const std::wstring &ticket) const
{
    for (const Record &r : records)
        if (r.id == id && r.ticket == ticket)
            return true;
    return false;
}

} // namespace driver
