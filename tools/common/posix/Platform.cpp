// The roster tools on Linux: arguments and paths are bytes taken as UTF-8,
// output goes out as it stands, permissions are POSIX modes.
#include "tools/common/Platform.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace roster::tools {

std::vector<std::string> systemArguments(int argc, char **argv)
{
    return std::vector<std::string>(argv + std::min(argc, 1), argv + argc);
}

namespace {

std::FILE *fileOf(Stream stream)
{
    return stream == Stream::Out ? stdout : stderr;
}

} // namespace

void write(Stream stream, std::string_view utf8)
{
    std::FILE *f = fileOf(stream);
    std::fwrite(utf8.data(), 1, utf8.size(), f);
    std::fflush(f);
}

bool isTerminal(Stream stream)
{
    return isatty(fileno(fileOf(stream))) == 1;
}

std::filesystem::path pathOf(std::string_view utf8)
{
    return std::filesystem::path(utf8.begin(), utf8.end());
}

std::FILE *openFile(const std::filesystem::path &path, const char *mode)
{
    return std::fopen(path.c_str(), mode);
}

bool makePrivateFolder(const std::filesystem::path &path, std::error_code &error)
{
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    error = std::error_code(errno, std::generic_category());
    return false;
}

void setReleasePermissions(const std::filesystem::path &path, bool executable, bool folder)
{
    // rw-r--r--, or rwxr-xr-x for a program and a folder.
    mode_t mode = S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH;
    if (executable || folder)
        mode |= S_IXUSR | S_IXGRP | S_IXOTH;
    chmod(path.c_str(), mode);
}

std::string errorText(const std::error_code &error)
{
    return error.message();
}

} // namespace roster::tools
