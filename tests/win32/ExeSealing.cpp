// What score-query.exe carries of the roster: the very column bytes that
// rostergen generated for the Linux build, the tables of its payload (found
// in the Linux tree's compiled roster library too, so both programs hold the
// same tables for the same roster and seed), and no roster value in plain
// text, whether UTF-8, UTF-16LE or the Chinese ANSI code page.
//
//   test_exe_sealing --exe EXE --sealed-source CPP --host-library LIB --roster CSV
#include "driver/Report.h"
#include "driver/RosterCsv.h"
#include "driver/WindowTools.h"
#include "roster/core/Payload.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace driver;

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes of `const char NAME[] = "..." "..." ;` in the generated source:
// adjacent literals joined, \xNN and the simple escapes decoded.
std::string columnBytes(const std::string &source, const std::string &name, bool *found)
{
    *found = false;
    const std::size_t at = source.find("const char " + name + "[] =");
    if (at == std::string::npos)
        return {};
    const std::size_t end = source.find(';', at);
    std::string bytes;
    bool inLiteral = false;
    for (std::size_t i = source.find('=', at) + 1; i < end; ++i) {
        const char c = source[i];
        if (!inLiteral) {
            if (c == '"')
                inLiteral = true;
            continue;
        }
        if (c == '"') {
            inLiteral = false;
        } else if (c == '\\' && i + 1 < end) {
            const char e = source[++i];
            if (e == 'x') {
                int value = 0, digits = 0;
                while (i + 1 < end && hexDigit(source[i + 1]) >= 0) {
                    value = value * 16 + hexDigit(source[++i]);
                    ++digits;
                }
                if (digits == 0)
                    return {};
                bytes += char(value & 0xff);
            } else {
                static const std::map<char, char> simple = {{'n', '\n'},  {'r', '\r'},  {'t', '\t'},
                                                            {'0', '\0'},  {'\\', '\\'}, {'"', '"'},
                                                            {'\'', '\''}, {'?', '?'}};
                const auto s = simple.find(e);
                if (s == simple.end())
                    return {};
                bytes += s->second;
            }
        } else {
            bytes += c;
        }
    }
    *found = !bytes.empty();
    return bytes;
}

bool contains(const std::string &haystack, const std::string &needle)
{
    return std::search(haystack.begin(), haystack.end(),
                       std::boyer_moore_horspool_searcher(needle.begin(), needle.end())) !=
           haystack.end();
}

std::string utf16le(std::wstring_view s)
{
    std::string out;
    for (wchar_t c : s) {
        out += char(c & 0xff);
        out += char(c >> 8 & 0xff);
    }
    return out;
}

std::string codePage936(std::wstring_view s)
{
    if (s.empty())
        return {};
    const int n =
        WideCharToMultiByte(936, 0, s.data(), int(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(std::size_t(std::max(n, 0)), '\0');
    WideCharToMultiByte(936, 0, s.data(), int(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

// Which of the needles stand anywhere in the haystack: one pass over it per
// needle length, instead of one per needle.
std::set<std::string> foundAmong(const std::string &haystack, const std::set<std::string> &needles)
{
    std::map<std::size_t, std::unordered_set<std::string_view>> byLength;
    for (const std::string &n : needles)
        byLength[n.size()].insert(n);
    std::set<std::string> found;
    const std::string_view all(haystack);
    for (const auto &[length, set] : byLength)
        for (std::size_t i = 0; i + length <= all.size(); ++i)
            if (set.count(all.substr(i, length)))
                found.insert(std::string(all.substr(i, length)));
    return found;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    std::map<std::wstring, std::wstring> args;
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = windowsPath(utf8(argv[i + 1]));
    Report r;
    for (const wchar_t *key : {L"--exe", L"--sealed-source", L"--host-library", L"--roster"})
        if (args[key].empty()) {
            r.check(false, "arguments",
                    "usage: test_exe_sealing --exe EXE --sealed-source CPP "
                    "--host-library LIB --roster CSV");
            return r.finish();
        }
    const std::string exe = readFile(args[L"--exe"]).value_or("");
    const std::string source = readFile(args[L"--sealed-source"]).value_or("");
    const std::string library = readFile(args[L"--host-library"]).value_or("");
    if (!r.check(exe.size() > 10000, "read score-query.exe", utf8(args[L"--exe"])) ||
        !r.check(source.size() > 1000, "read the Linux tree's generated roster source") ||
        !r.check(library.size() > 1000, "read the Linux tree's compiled roster library"))
        return r.finish();

    const RosterCsv roster = RosterCsv::read(args[L"--roster"]);
    if (!r.check(roster.error.empty(), "read the roster CSV", roster.error))
        return r.finish();

    bool parsed = false;
    const std::string payloadBytes = columnBytes(source, "kPayload", &parsed);
    roster::Payload payload;
    if (!r.check(parsed, "the payload: read from the generated source") ||
        !r.check(roster::readPayload({reinterpret_cast<const unsigned char *>(payloadBytes.data()),
                                      payloadBytes.size()},
                                     payload) == roster::PayloadStatus::Ok,
                 "the generated payload reads"))
        return r.finish();
    const char *const names[] = {"kZhunkaozhenghao", "kXingming", "kShenfenzhenghao", "kChengji"};
    for (std::size_t c = 0; c < payload.roster.columns.size(); ++c) {
        const std::string column = names[c];
        const roster::SealedColumn &table = payload.roster.columns[c];
        const std::string bytes(reinterpret_cast<const char *>(table.data),
                                std::size_t(payload.roster.slotCount) * table.entrySize);
        // One entry per record: at least a digest's 32 bytes each.
        r.check(bytes.size() >= roster.records.size() * 32,
                std::string(column) + ": one entry per record of the roster",
                std::to_string(bytes.size()) + " bytes for " +
                    std::to_string(roster.records.size()) + " records");
        r.check(contains(library, bytes), std::string(column) +
                                              ": the Linux build compiled these " +
                                              std::to_string(bytes.size()) + " bytes");
        r.check(contains(exe, bytes),
                std::string(column) + ": score-query.exe holds the same bytes");
    }

    // Values shorter than six bytes turn up in any large file by chance; a
    // decimal score of five is still rare.
    std::set<std::string> needles;
    std::map<std::string, int> lineOf;
    int tooShort = 0;
    auto add = [&](const std::string &bytes, int line, std::size_t shortest = 6) {
        if (bytes.size() < shortest) {
            ++tooShort;
            return;
        }
        needles.insert(bytes);
        lineOf.emplace(bytes, line);
    };
    for (const Record &rec : roster.records) {
        for (const std::wstring *v : {&rec.id, &rec.ticket, &rec.name}) {
            add(utf8(*v), rec.line);
            add(utf16le(*v), rec.line);
            add(codePage936(*v), rec.line);
        }
        // The absent marker is also the form's own text; other scores with a
        // decimal point are roster values.
        if (rec.score.find(L'.') != std::wstring::npos)
            add(utf8(rec.score), rec.line, 5);
    }
    r.note(std::to_string(needles.size()) + " distinct roster values looked for (" +
           std::to_string(tooShort) + " encodings too short to tell left out)");
    const std::set<std::string> leaked = foundAmong(exe, needles);
    std::string lines;
    for (const std::string &l : leaked)
        lines += " line " + std::to_string(lineOf[l]);
    r.check(leaked.empty(), "score-query.exe holds no roster value in plain text",
            std::to_string(leaked.size()) + " found:" + lines);
    return r.finish();
}
