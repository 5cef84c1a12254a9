/*
 * Words sizes, payload states and durations in Chinese and joins two pieces of text with a space
 * where the script changes. The functions keep no state and don't depend on each other.
 */
#include "tools/release/Texts.h"

#include "roster/intake/Format.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace roster::release::texts {

std::string joined(std::string_view a, std::string_view b)
{
    const auto latin = [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    };
    // Equal kinds on both sides need no space. One byte is enough to tell: the UTF-8 bytes of a
    // Chinese character lie outside the ASCII ranges above. The empty test comes first because
    // back() and front() need a character.
    if (a.empty() || b.empty() || latin(a.back()) == latin(b.front()))
        return std::string(a) + std::string(b);
    return std::string(a) + ' ' + std::string(b);
}

std::string sizeText(std::size_t bytes)
{
    std::string digits = std::to_string(bytes);
    // Commas go in from the right, so the positions still to come don't shift: 1234567 has 7
    // digits, i is 4, then 1, then -2, which ends the loop and is why i is signed.
    for (std::ptrdiff_t i = std::ptrdiff_t(digits.size()) - 3; i > 0; i -= 3)
        digits.insert(std::size_t(i), 1, ',');
    const std::string rounded = bytes < std::size_t(1) << 20
                                    ? fixedPoint(bytes, 1024, 0) + " KiB"
                                    : fixedPoint(bytes, std::uint64_t(1) << 20, 1) + " MiB";
    return fill("%1 字节（%2）", {digits, rounded});
}

std::string payloadStatusText(PayloadStatus status)
{
    switch (status) {
    case PayloadStatus::Ok:
        return "完好";
    case PayloadStatus::Missing:
        return "没有封存数据";
    case PayloadStatus::Truncated:
        return "封存数据不完整";
    case PayloadStatus::UnknownVersion:
        return "封存数据的格式版本不认识";
    case PayloadStatus::Damaged:
        return "封存数据已损坏（摘要不符）";
    }
    return {};
}

std::string durationText(double seconds)
{
    // Written as a negation so that NaN becomes 0 too, not just negative values.
    if (!(seconds > 0))
        seconds = 0;
    // From 0.95 on, the tenths would round to 10 and read "0.10"; those times go to the whole
    // seconds below.
    if (seconds < 0.95) {
        // Tenths, at least one: a lookup is never "0 秒".
        const long long tenths = std::max<long long>(1, std::llround(seconds * 10));
        return fill("0.%1 秒", {std::to_string(tenths)});
    }
    if (seconds < 59.5)
        return fill("%1 秒", {std::to_string(std::llround(seconds))});
    if (seconds < 600) {
        // Rounded to tens before splitting, so the rest can't reach 60: 80 s is 8 tens, 1 minute
        // and 20 seconds; 119 s is 12 tens, an even 2 minutes.
        const long long tens = std::llround(seconds / 10);
        const long long minutes = tens / 6;
        const long long rest = tens % 6 * 10;
        return rest == 0 ? fill("%1 分钟", {std::to_string(minutes)})
                         : fill("%1 分 %2 秒", {std::to_string(minutes), std::to_string(rest)});
    }
    // Rounded to minutes before the hours are split off: 7500 s is 125 minutes, 2 hours and 5
    // minutes, and 3599 s is 60 minutes, an even hour.
    const long long minutes = std::llround(seconds / 60);
    if (minutes < 60)
        return fill("%1 分钟", {std::to_string(minutes)});
    const long long hours = minutes / 60;
    return minutes % 60 == 0
               ? fill("%1 小时", {std::to_string(hours)})
               : fill("%1 小时 %2 分钟", {std::to_string(hours), std::to_string(minutes % 60)});
}

} // namespace roster::release::texts
