// An ID-card number and a ticket number together, as a key: the intake's
// duplicates, the proof's first record of a pair and the sealer's groups.
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace roster {

using TextPair = std::pair<std::u16string, std::u16string>;

struct TextPairHash
{
    std::size_t operator()(const TextPair &p) const
    {
        const std::size_t a = std::hash<std::u16string>()(p.first);
        const std::size_t b = std::hash<std::u16string>()(p.second);
        return a ^ (b + 0x9e3779b97f4a7c15ULL + (a << 6) + (a >> 2));
    }
};

} // namespace roster
