/*
 * Reads whole files into memory, writes them through a temporary sibling renamed over the target,
 * and does small path work. The two file functions report failure by their return value and put
 * the reason in *error without testing the pointer, so a caller must pass one; makeParentFolder
 * reports nothing.
 */
#include "tools/common/Files.h"

#include "roster/core/PairKey.h"
#include "tools/common/Platform.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>

namespace roster::tools {

namespace {

namespace fs = std::filesystem;

struct Closer
{
    void operator()(std::FILE *f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

std::string errnoText(int code)
{
    return errorText(std::error_code(code, std::generic_category()));
}

} // namespace

std::optional<std::string> readFile(std::string_view path, std::string *error)
{
    const fs::path p = pathOf(path);
    std::error_code ec;
    if (fs::is_directory(p, ec)) {
        *error = "file to open is a directory";
        return std::nullopt;
    }
    File f(openFile(p, "rb"));
    if (!f) {
        *error = errnoText(errno);
        return std::nullopt;
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, f.get());
        bytes.append(buffer, n);
        // A short count means end of file or an error, told apart by ferror below. A file of
        // exactly 65536 bytes takes a second read, which returns 0.
        if (n < sizeof buffer)
            break;
    }
    if (std::ferror(f.get())) {
        *error = errnoText(errno);
        return std::nullopt;
    }
    return bytes;
}

bool writeFileAtomically(std::string_view path, std::string_view bytes, std::string *error)
{
    const fs::path target = pathOf(path);
    if (!initCrypto()) {
        *error = "无法初始化 libsodium";
        return false;
    }
    std::string suffix = ".tmp-";
    for (int i = 0; i < 6; ++i)
        suffix += "abcdefghijklmnopqrstuvwxyz0123456789"[randombytes_uniform(36)];
    fs::path temporary = target;
    // += extends the file name itself, so the temporary lies in the target's folder and the rename
    // need not cross file systems.
    temporary += pathOf(suffix);
    {
        File f(openFile(temporary, "wb"));
        if (!f) {
            *error = errnoText(errno);
            return false;
        }
        if (std::fwrite(bytes.data(), 1, bytes.size(), f.get()) != bytes.size() ||
            std::fflush(f.get()) != 0) {
            *error = errnoText(errno);
            f.reset();
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
        // Buffered data can still fail at the close, so its result counts; release() keeps Closer
        // from closing a second time.
        if (std::fclose(f.release()) != 0) {
            *error = errnoText(errno);
            std::error_code ignored;
            fs::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    // A file written again keeps the permissions it had.
    const fs::file_status old = fs::status(target, ec);
    if (!ec && fs::is_regular_file(old))
        fs::permissions(temporary, old.permissions(), ec);
    fs::rename(temporary, target, ec);
    if (ec) {
        *error = errorText(ec);
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

void makeParentFolder(std::string_view path)
{
    std::error_code ec;
    // Made absolute first, since a bare name such as "a.csv" has an empty parent path.
    const fs::path parent = fs::absolute(pathOf(path), ec).parent_path();
    if (!ec)
        fs::create_directories(parent, ec);
}

std::string cleanPath(std::string_view path)
{
    if (path.empty())
        return {};
    const std::u8string text = pathOf(path).lexically_normal().generic_u8string();
    std::string out(text.begin(), text.end());
    // lexically_normal leaves one trailing slash: "build/release/" loses it here, while "/" and
    // "C:/" keep theirs because there it is the root.
    while (out.size() > 1 && out.back() == '/' && out[out.size() - 2] != ':')
        out.pop_back();
    return out;
}

} // namespace roster::tools
