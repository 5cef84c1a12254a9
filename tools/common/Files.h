// Whole files and the release's folders by UTF-8 path, for the roster
// tools; the system's file names and modes are Platform.h's. A failure
// comes with its reason in words, for the tools' messages.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace roster::tools {

// The whole file, or nothing with *error set.
std::optional<std::string> readFile(std::string_view path, std::string *error);

// Written beside `path` and renamed over it once complete, so that a reader
// sees the old file or the new one, never half of one.
bool writeFileAtomically(std::string_view path, std::string_view bytes, std::string *error);

// The folder that holds `path`, made with its parents if missing.
void makeParentFolder(std::string_view path);

// `path` without "." and ".." steps, doubled or trailing slashes, with '/'
// between its parts: "build/release" for "build/./release/".
std::string cleanPath(std::string_view path);

} // namespace roster::tools
