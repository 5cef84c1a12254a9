// The release window's memory of the last release that was made: the file,
// sheet, title, phone number, strength, confirmed IDs, output folder and
// seed, in a text file beside the tool (kSettingsFile): UTF-8 with a BOM and
// CRLF line ends, for Notepad, one "key=value" a line, the value as it
// stands (a Windows path keeps its backslashes, so the file reads as it
// looks). A line break inside a value is written as ';', which is how a list
// of IDs is separated anyway and which no title may hold. An unknown key or
// a line without '=' is passed over, so an older tool reads a newer file.
// No password is ever among them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace roster::release {

inline constexpr std::string_view kSettingsFile = "发布工具设置.txt";

struct Settings
{
    std::string file;
    std::string sheet;
    std::string title;
    std::string phone;
    std::string opslimit;
    std::string memlimitMib;
    std::string confirmedIds; // as the office wrote them, one a line or separated by ';'
    std::string output;
    std::string seed;

    bool operator==(const Settings &) const = default;
};

std::string settingsText(const Settings &settings);
Settings parseSettings(std::string_view text);

// Read from, and written to, `path` (UTF-8); a missing or unreadable file
// gives nothing; writing gives why it failed, empty on success.
std::optional<Settings> readSettings(std::string_view path);
std::string writeSettings(std::string_view path, const Settings &settings);

} // namespace roster::release
