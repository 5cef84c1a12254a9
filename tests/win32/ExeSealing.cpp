// What a stamped score-query.exe carries of the roster: the payload file it
// was stamped with, byte for byte, in its payload section (as the stamp tool
// reads it back, and as one run of bytes in the file), that payload whole,
// and no roster value in plain text anywhere in the file, whether UTF-8,
// UTF-16LE or the Chinese ANSI code page.
//
//   test_exe_sealing --exe STAMPED.exe --payload FILE.payload --roster CSV
#include "driver/RosterCsv.h"
#include "image/pe/PeStamp.h"
#include "roster/core/Payload.h"
#include "tests/win32/drive/Report.h"
#include "tests/win32/drive/WindowTools.h"

#include <windows.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

using namespace driver;

namespace {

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
    for (const wchar_t *key : {L"--exe", L"--payload", L"--roster"})
        if (args[key].empty()) {
            r.check(
                false, "arguments",
                "usage: test_exe_sealing --exe STAMPED.exe --payload FILE.payload --roster CSV");
            return r.finish();
        }
    const std::string exe = readFile(args[L"--exe"]).value_or("");
    const std::string payloadFile = readFile(args[L"--payload"]).value_or("");
    if (!r.check(exe.size() > 10000, "read the stamped score-query.exe", utf8(args[L"--exe"])) ||
        !r.check(payloadFile.size() > 100, "read the payload file", utf8(args[L"--payload"])))
        return r.finish();

    const RosterCsv roster = RosterCsv::read(args[L"--roster"]);
    if (!r.check(roster.error.empty(), "read the roster CSV", roster.error))
        return r.finish();

    const auto bytes = [](const std::string &s) {
        return std::span<const unsigned char>(reinterpret_cast<const unsigned char *>(s.data()),
                                              s.size());
    };
    roster::Payload payload;
    r.check(roster::readPayload(bytes(payloadFile), payload) == roster::PayloadStatus::Ok &&
                payload.roster.slotCount >= int(roster.records.size()),
            "the payload file is whole, a slot for every record",
            std::to_string(payload.roster.slotCount) + " slots");
    const auto stamped = image::pe::stampedPayload(bytes(exe));
    const auto file = bytes(payloadFile);
    r.check(stamped && std::equal(stamped->begin(), stamped->end(), file.begin(), file.end()),
            "the .exe's payload section holds the payload file, byte for byte");
    r.check(contains(exe, payloadFile), "score-query.exe holds it as one run of bytes");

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
