// stamp: puts a payload (rostergen payload) into a copy of a stock program,
// or takes it back out of a stamped one.
//   stamp --program STOCK --payload FILE.payload --out STAMPED
//   stamp --extract STAMPED --out FILE.payload
// The kind of program is told by the file's first bytes. The stamped copy
// keeps the stock file's permissions. Exit 0 when written, 1 with a message
// in Chinese when the file cannot be stamped or read, 2 on bad usage.
// The stampers only: the ELF and PE ones are C++ standard library; the page's
// also takes libsodium (its policy's hashes) and the form's texts.
#include "image/StockPrograms.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;
using View = std::span<const unsigned char>;

using image::StockProgram;

int usage()
{
    std::fputs("用法: stamp --program 原版程序 --payload 载荷文件 --out 盖印后的程序\n"
               "      stamp --extract 盖印后的程序 --out 载荷文件\n",
               stderr);
    return 2;
}

int fail(const std::string &what)
{
    std::fprintf(stderr, "stamp：%s\n", what.c_str());
    return 1;
}

bool readFile(const std::filesystem::path &path, Bytes &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Written beside `path` first and renamed over it, so that a failed write
// leaves no half a program behind.
bool writeFile(const std::filesystem::path &path, View bytes,
               std::optional<std::filesystem::perms> perms)
{
    std::filesystem::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char *>(bytes.data()), std::streamsize(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return false;
        }
    }
    std::error_code ec;
    if (perms)
        std::filesystem::permissions(part, *perms, ec);
    if (!ec)
        std::filesystem::rename(part, path, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(part, ignored);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    std::map<std::string, std::string> options;
    for (int i = 1; i < argc; i += 2) {
        const std::string name = argv[i];
        if ((name != "--program" && name != "--payload" && name != "--extract" &&
             name != "--out") ||
            i + 1 >= argc || options.count(name))
            return usage();
        options[name] = argv[i + 1];
    }
    const bool stamping = options.count("--program") && options.count("--payload");
    const bool extracting = options.count("--extract");
    if (!options.count("--out") || stamping == extracting || options.size() != (stamping ? 3u : 2u))
        return usage();
    const std::filesystem::path out = options["--out"];

    if (extracting) {
        const std::string path = options["--extract"];
        Bytes file;
        if (!readFile(path, file))
            return fail("读不了 " + path);
        const StockProgram *kind = image::stockProgramOf(file);
        if (!kind)
            return fail(path + " 不是能盖印的程序（Linux 版程序、Windows 版程序、网页版）");
        const std::optional<Bytes> payload = kind->stampedPayload(file);
        if (!payload)
            return fail(path + " 里没有载荷：这是未盖印的原版" + kind->what + "，或者文件已损坏");
        if (!writeFile(out, *payload, std::nullopt))
            return fail("写不了 " + out.string());
        return 0;
    }

    const std::string stockPath = options["--program"], payloadPath = options["--payload"];
    Bytes stock, payload;
    if (!readFile(stockPath, stock))
        return fail("读不了 " + stockPath);
    if (!readFile(payloadPath, payload))
        return fail("读不了 " + payloadPath);
    const StockProgram *kind = image::stockProgramOf(stock);
    if (!kind)
        return fail(stockPath + " 不是能盖印的程序（Linux 版程序、Windows 版程序、网页版）");
    const image::Stamped stamped = kind->stamp(stock, payload);
    if (!stamped.error.empty())
        return fail(stockPath + "：" + stamped.error);
    std::error_code ec;
    const auto status = std::filesystem::status(stockPath, ec);
    std::optional<std::filesystem::perms> perms;
    if (!ec)
        perms = status.permissions();
    if (!writeFile(out, stamped.bytes, perms))
        return fail("写不了 " + out.string());
    return 0;
}
