// What the roster tools do differently on Linux and on Windows, behind one
// interface: posix/Platform.cpp or win32/Platform.cpp, picked by CMake. All
// texts are UTF-8; a path is UTF-8 too and becomes the system's own kind
// of file name only here.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace roster::tools {

enum class Stream { Out, Err };

// The arguments after the program's name, as UTF-8 (Windows: from the wide
// command line). Not yet made well-formed: see arguments() in ToolArgs.h.
std::vector<std::string> systemArguments(int argc, char **argv);

// UTF-8 text to standard output or error, unbuffered: on a console as its
// characters, to a pipe or a file as these very bytes. "\033[K" clears the
// rest of a console's line.
void write(Stream stream, std::string_view utf8);
// A console rather than a pipe or a file.
bool isTerminal(Stream stream);

// The file system's name for a UTF-8 path.
std::filesystem::path pathOf(std::string_view utf8);
// `fopen` by UTF-8 path; errno says why it failed.
std::FILE *openFile(const std::filesystem::path &path, const char *mode);
// A folder only its owner may enter (Windows: a plain one). False, with
// std::errc::file_exists when something of that name is already there.
bool makePrivateFolder(const std::filesystem::path &path, std::error_code &error);
// A release's file or folder readable by anyone (executable for a program);
// Windows has nothing of the kind to set.
void setReleasePermissions(const std::filesystem::path &path, bool executable, bool folder);
// What went wrong, in words.
std::string errorText(const std::error_code &error);

} // namespace roster::tools
