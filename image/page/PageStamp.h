// The web page's stamp: a payload put into a copy of the stock page, and read
// back out of a stamped one. The stock page (tools/webpage) carries the
// engine and no roster; the stamp writes the payload in base64 as the text
// of its hidden <div id="sq-payload"> (plain data: a browser neither runs nor
// shows it, and parses it fast where a script's text of megabytes is slow),
// the memory the engine needs for it beside it (data-memory-pages), the texts
// that come from it (the application title as the message box's caption, the
// office's phone number in the instructions, escaped for HTML), and the
// Content-Security-Policy, computed from the inline scripts and styles of
// the page as it then stands. The payload itself is the one place of the
// build values: the texts are read out of it. Host side only.
#pragma once

#include "image/Stamped.h"

#include <optional>
#include <span>
#include <vector>

namespace image::page {

// The page is this program's (the stock page or a stamped one): an HTML page
// with exactly one place for each thing the stamp writes.
bool isStockProgram(std::span<const unsigned char> file);

// A copy of `stock` carrying `payload`, which must be whole (readPayload Ok).
// Stamping a stamped page replaces its payload and the texts from it.
Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload);

// The payload as the page will hand it to its engine (the page's atob reading
// of the base64 text); nothing when the page carries none.
std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file);

// `page` with its Content-Security-Policy written for the inline scripts
// and styles it holds: default-src 'none', exactly those by SHA-256, and
// what the engine needs (WebAssembly, a blob: worker, data: images). The
// stamp ends with it; the page generator writes the stock page's with it.
Stamped withPolicy(std::span<const unsigned char> page);

} // namespace image::page
