/*
 * Turns a Settings into key=value text and back, both ways through one table that pairs each key
 * with its member. Writing runs settingsText and then an atomic file write; reading passes the
 * file's text to parseSettings, which starts from empty strings, so a key the file lacks stays
 * empty.
 */
#include "tools/release/Settings.h"

#include "tools/common/Files.h"

#include <array>
#include <utility>

namespace roster::release {

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

using Field = std::pair<std::string_view, std::string Settings::*>;
// Both directions loop over this table, and its order is the order of the written lines. A new
// member needs a row here and a higher count; a count above the rows would leave a null member
// pointer for the loops to dereference.
constexpr std::array<Field, 9> kFields = {{
    {"file", &Settings::file},
    {"sheet", &Settings::sheet},
    {"title", &Settings::title},
    {"phone", &Settings::phone},
    {"opslimit", &Settings::opslimit},
    {"memlimit-mib", &Settings::memlimitMib},
    {"confirmed-ids", &Settings::confirmedIds},
    {"output", &Settings::output},
    {"seed", &Settings::seed},
}};

// One line: a line break (CRLF, CR or LF) inside it becomes ';'.
std::string oneLine(std::string_view value)
{
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            // CRLF counts as one break, so "a\r\nb" gives "a;b" and not "a;;b".
            if (value[i] == '\r' && i + 1 < value.size() && value[i + 1] == '\n')
                ++i;
            out += ';';
        } else {
            out += value[i];
        }
    }
    return out;
}

} // namespace

std::string settingsText(const Settings &settings)
{
    std::string text(kBom);
    for (const auto &[key, member] : kFields)
        text += std::string(key) + '=' + oneLine(settings.*member) + "\r\n";
    return text;
}

Settings parseSettings(std::string_view text)
{
    if (text.starts_with(kBom))
        text.remove_prefix(kBom.size());
    Settings settings;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        // The first '=' splits, so "title=a=b" gives the value "a=b". Of two lines with the same
        // key the later one wins.
        const std::size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view key = line.substr(0, equals);
        for (const auto &[name, member] : kFields)
            if (name == key)
                settings.*member = std::string(line.substr(equals + 1));
    }
    return settings;
}

std::optional<Settings> readSettings(std::string_view path)
{
    std::string error;
    const std::optional<std::string> text = tools::readFile(path, &error);
    if (!text)
        return std::nullopt;
    return parseSettings(*text);
}

std::string writeSettings(std::string_view path, const Settings &settings)
{
    std::string error;
    // An empty string means success to the caller, so a failure that brings no text of its own
    // gets one here.
    if (!tools::writeFileAtomically(path, settingsText(settings), &error))
        return error.empty() ? std::string("无法写入") : error;
    return {};
}

} // namespace roster::release
