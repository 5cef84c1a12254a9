// The pieces of the web page's markup that both the page generator (the
// stock page) and the stamp (the payload and the texts that come from it)
// write: text in UTF-8 and escaped for HTML, and bytes in base64.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace image::page {

// UTF-16 as UTF-8; a lone surrogate becomes U+FFFD, as a browser shows it.
std::string utf8(std::u16string_view text);

// Text escaped for an element's content or a quoted attribute value.
std::string html(std::string_view text);
std::string html(std::u16string_view text);

// Base64 with padding and no line breaks, as the page decodes it with atob.
std::string base64(std::span<const unsigned char> bytes);

} // namespace image::page
