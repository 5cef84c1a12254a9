// The masks that keep roster values out of build logs, which travel: every
// finding, proof failure and tool message shows an ID-card number, ticket
// number or name only through these. No text of one character or more is
// ever shown whole.
#pragma once

#include <string>
#include <string_view>

namespace roster {

// Its first 6 and last 4 characters, the rest as '*'. Shorter texts keep less.
std::u16string maskIdCard(std::u16string_view value);
// Its first 6 and last 2 characters; shorter texts keep less.
std::u16string maskTicket(std::u16string_view value);
// Its first character, the rest as '*'; a one-character name all '*'.
std::u16string maskName(std::u16string_view value);

} // namespace roster
