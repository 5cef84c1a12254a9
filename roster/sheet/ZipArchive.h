// A zip archive read from bytes in memory through minizip, which is given
// I/O callbacks over the buffer and never touches a file. Members are
// inflated in chunks into a sink, counted against the Limits as they come
// (whatever their headers claim), and checked against their CRC and size.
#pragma once

#include "roster/sheet/Limits.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace roster::sheet {

class ZipArchive
{
public:
    ZipArchive() = default;
    ZipArchive(const ZipArchive &) = delete;
    ZipArchive &operator=(const ZipArchive &) = delete;
    ~ZipArchive();

    // Reads the central directory of `bytes`, which must outlive this
    // object. Returns an error in Chinese, or empty.
    std::string open(std::span<const unsigned char> bytes, const Limits &limits);

    // Member names compare without ASCII case, as the package format has it.
    bool contains(std::string_view name) const;
    const std::vector<std::string> &names() const { return m_names; }

    // Takes one inflated chunk; returns an error to stop, or empty.
    using Sink = std::function<std::string(std::string_view chunk)>;
    // Inflates member `name` into `sink`. Every member read counts against
    // the limits' total. Returns the sink's error, the archive's, or empty.
    std::string read(std::string_view name, const Sink &sink);

    // The buffer as minizip's I/O callbacks see it.
    struct Stream
    {
        std::span<const unsigned char> bytes;
        std::uint64_t position = 0;
    };

private:
    std::string damaged(std::string_view name, std::string_view what) const;

    Stream m_stream;
    void *m_zip = nullptr;
    Limits m_limits;
    std::uint64_t m_inflated = 0;
    std::vector<std::string> m_names;
    // Lowered name to the member's place in the central directory.
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> m_places;
};

} // namespace roster::sheet
