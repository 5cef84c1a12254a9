// lookup-native: the native core's answers over the payload a stamped web
// page carries (read back as the stamp reads it), for comparison with the
// page's engine (tests/web/cross-check.js) and as the baseline of its
// benchmark (bench/web-bench.js).
//   lookup-native answers PAGE.html
//       stdin, one query a line: ID TICKET, each as UTF-16 code units in hex
//       (four digits a unit, "-" for an empty text); stdout, one answer a
//       line: STATUS NAME SCORE, status 0 found, 1 not found, 2 failed, name
//       and score (as the windows show it) encoded alike.
//   lookup-native time PAGE.html ID TICKET N
//       N lookups of that pair; prints the median and the fastest in
//       milliseconds.
#include "app/form/Texts.h"
#include "image/page/PageStamp.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/core/ScoreLookup.h"
#include "roster/core/Table.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The payload the page carries, and the roster read from it in place.
struct PagePayload
{
    std::vector<unsigned char> bytes;
    roster::Payload payload;
};

bool readPage(const char *path, PagePayload &out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> page{std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>()};
    std::optional<std::vector<unsigned char>> bytes = image::page::stampedPayload(page);
    if (!in.is_open() || in.bad() || !bytes) {
        std::fprintf(stderr, "lookup-native: %s is no stamped page\n", path);
        return false;
    }
    out.bytes = std::move(*bytes);
    if (roster::readPayload(out.bytes, out.payload) != roster::PayloadStatus::Ok) {
        std::fprintf(stderr, "lookup-native: the payload in %s is not whole\n", path);
        return false;
    }
    return true;
}

struct Tables
{
    explicit Tables(const roster::SealedRoster &r)
        : roster(r)
        , tables(r)
    {}

    roster::LookupAnswer lookup(std::u16string_view id, std::u16string_view ticket)
    {
        return roster::lookup(roster, tables.refs(), id, ticket);
    }

    const roster::SealedRoster &roster;
    const roster::FilledTables tables;
};

bool fromHex(const std::string &hex, std::u16string &out)
{
    out.clear();
    if (hex == "-")
        return true;
    if (hex.empty() || hex.size() % 4 != 0)
        return false;
    for (std::size_t i = 0; i < hex.size(); i += 4) {
        char *end = nullptr;
        const std::string unit = hex.substr(i, 4);
        const unsigned long u = std::strtoul(unit.c_str(), &end, 16);
        if (*end != '\0')
            return false;
        out += char16_t(u);
    }
    return true;
}

std::string toHex(std::u16string_view text)
{
    if (text.empty())
        return "-";
    std::string out;
    char buf[5];
    for (char16_t u : text) {
        std::snprintf(buf, sizeof buf, "%04x", unsigned(u));
        out += buf;
    }
    return out;
}

// UTF-8 from the command line, for the benchmark's plain ASCII numbers.
std::u16string ascii(const char *s)
{
    return std::u16string(s, s + std::strlen(s));
}

int answers(const roster::SealedRoster &r)
{
    Tables tables(r);
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream fields(line);
        std::string idHex, ticketHex;
        std::u16string id, ticket;
        if (!(fields >> idHex >> ticketHex) || !fromHex(idHex, id) || !fromHex(ticketHex, ticket)) {
            std::fprintf(stderr, "lookup-native: bad query line: %s\n", line.c_str());
            return 2;
        }
        const roster::LookupAnswer a = tables.lookup(id, ticket);
        const int status = a.status == roster::LookupStatus::Found      ? 0
                           : a.status == roster::LookupStatus::NotFound ? 1
                                                                        : 2;
        const std::u16string_view shown = form::texts::shownScore(a.score.view());
        std::printf("%d %s %s\n", status, toHex(a.name.view()).c_str(),
                    toHex(status == 0 ? shown : std::u16string_view()).c_str());
    }
    return 0;
}

int timeLookups(const roster::SealedRoster &r, const char *id, const char *ticket, int n)
{
    Tables tables(r);
    const std::u16string i = ascii(id), t = ascii(ticket);
    std::vector<double> ms;
    int status = -1;
    for (int k = 0; k < n; ++k) {
        const auto start = std::chrono::steady_clock::now();
        status = int(tables.lookup(i, t).status);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(ms.begin(), ms.end());
    std::printf("median_ms=%.1f fastest_ms=%.1f found=%d\n", ms[ms.size() / 2], ms.front(),
                status == int(roster::LookupStatus::Found));
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (!roster::initCrypto())
        return 1;
    const bool answering = argc == 3 && std::strcmp(argv[1], "answers") == 0;
    const bool timing = argc == 6 && std::strcmp(argv[1], "time") == 0 && std::atoi(argv[5]) > 0;
    if (!answering && !timing) {
        std::fprintf(stderr, "usage: lookup-native answers PAGE.html < QUERIES\n"
                             "       lookup-native time PAGE.html ID TICKET N\n");
        return 2;
    }
    PagePayload page;
    if (!readPage(argv[2], page))
        return 1;
    if (answering)
        return answers(page.payload.roster);
    return timeLookups(page.payload.roster, argv[3], argv[4], std::atoi(argv[5]));
}
