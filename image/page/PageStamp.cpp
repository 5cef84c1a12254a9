/*
 * Finds the places in the web page that depend on the payload, rewrites them, and reads the
 * payload back. A small tokenizer turns the page into start tags with byte offsets, findSlots
 * picks the places from them, and replaced splices in the new text. stamp checks the payload
 * before editing, then hands the edited text to withPolicy, which tokenizes it again because the
 * edits have shifted the offsets. stampedPayload uses the same slots and decodes the base64 as a
 * browser would. Problems come back as an error text in Stamped or as an empty optional.
 */
#include "image/page/PageStamp.h"

#include "app/form/Texts.h"
#include "app/web/EngineMemory.h"
#include "image/page/PageMarkup.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/values/BuildValues.h"

#include <sodium.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace image::page {

namespace {

// A view, not a copy: the caller's bytes must outlive it and whatever is cut from it.
std::string_view textOf(std::span<const unsigned char> bytes)
{
    return {reinterpret_cast<const char *>(bytes.data()), bytes.size()};
}

Stamped failed(std::string why)
{
    Stamped s;
    s.error = std::move(why);
    return s;
}

Stamped made(const std::string &page)
{
    Stamped s;
    s.bytes.assign(page.begin(), page.end());
    return s;
}

// A half-open stretch of the page in byte offsets. It holds no pointer, so it can outlive the tag
// list, but it fits only the exact text it was found in.
struct Range
{
    std::size_t begin = 0;
    std::size_t end = 0;
};

struct Attribute
{
    std::string name; // lower-case
    Range value;
    bool quoted = false;
};

// A start tag, and for <script> and <style> the raw text up to its end tag.
struct Tag
{
    std::string name; // lower-case
    Range tag;
    Range rawText;
    std::vector<Attribute> attributes;

    // The first of several attributes with the same name wins, as in a browser. The pointer leads
    // into this tag's vector and lasts only as long as that does.
    const Attribute *attribute(std::string_view wanted) const
    {
        for (const Attribute &a : attributes)
            if (a.name == wanted)
                return &a;
        return nullptr;
    }
};

char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string lowered(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), lower);
    return out;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Where `needle` next stands in `page` from `from`, ignoring ASCII case.
std::size_t findFolded(std::string_view page, std::string_view needle, std::size_t from)
{
    // Only the page's side is folded, so the needle must already be lower-case.
    for (std::size_t at = from; at + needle.size() <= page.size(); ++at) {
        std::size_t i = 0;
        while (i < needle.size() && lower(page[at + i]) == needle[i])
            ++i;
        if (i == needle.size())
            return at;
    }
    return std::string_view::npos;
}

// The page's start tags in order, read as a browser tokenizes the markup the
// page generator writes: comments, doctype and end tags skipped, attribute
// values quoted or not, the raw text of scripts and styles not read as
// markup. Nothing when a tag, comment or raw text does not end.
std::optional<std::vector<Tag>> startTags(std::string_view page)
{
    std::vector<Tag> tags;
    std::size_t at = 0;
    while ((at = page.find('<', at)) != std::string_view::npos) {
        if (page.substr(at, 4) == "<!--") {
            const std::size_t end = page.find("-->", at + 4);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + 3;
            continue;
        }
        // At the very end of the page the NUL stands in; it is no letter, so a last '<' counts as
        // text.
        const char next = at + 1 < page.size() ? page[at + 1] : '\0';
        if (next == '!' || next == '?' || next == '/') {
            const std::size_t end = page.find('>', at);
            if (end == std::string_view::npos)
                return std::nullopt;
            at = end + 1;
            continue;
        }
        if (!isLetter(next)) {
            ++at;
            continue;
        }
        Tag tag;
        tag.tag.begin = at;
        std::size_t i = at + 1;
        while (i < page.size() && !isSpace(page[i]) && page[i] != '/' && page[i] != '>')
            tag.name += lower(page[i++]);
        // One round per attribute. Where a name starts, page[i] is no white space, '/' or '>', so
        // each round takes at least one character and the loop ends.
        for (;;) {
            while (i < page.size() && (isSpace(page[i]) || page[i] == '/'))
                ++i;
            if (i >= page.size())
                return std::nullopt;
            if (page[i] == '>')
                break;
            Attribute a;
            // A '=' in first place belongs to the name, as HTML has it; a later one starts the
            // value.
            while (i < page.size() && !isSpace(page[i]) && page[i] != '/' && page[i] != '>' &&
                   (page[i] != '=' || a.name.empty()))
                a.name += lower(page[i++]);
            while (i < page.size() && isSpace(page[i]))
                ++i;
            if (i < page.size() && page[i] == '=') {
                ++i;
                while (i < page.size() && isSpace(page[i]))
                    ++i;
                if (i < page.size() && (page[i] == '"' || page[i] == '\'')) {
                    const std::size_t close = page.find(page[i], i + 1);
                    if (close == std::string_view::npos)
                        return std::nullopt;
                    a.value = {i + 1, close};
                    a.quoted = true;
                    i = close + 1;
                } else {
                    // An unquoted value may hold '/', so only white space or '>' ends it. If the
                    // page runs out here, the next round returns nothing.
                    const std::size_t from = i;
                    while (i < page.size() && !isSpace(page[i]) && page[i] != '>')
                        ++i;
                    a.value = {from, i};
                }
            } else {
                // No value, as with a bare hidden: the range is empty, but the attribute still
                // counts as present.
                a.value = {i, i};
            }
            tag.attributes.push_back(std::move(a));
        }
        tag.tag.end = i + 1;
        at = tag.tag.end;
        // A '<' in a script or style is not markup, so the scan jumps past the end tag. The range
        // keeps the exact text between the two tags, which withPolicy needs for the hashes.
        if (tag.name == "script" || tag.name == "style") {
            const std::size_t end = findFolded(page, "</" + tag.name, at);
            if (end == std::string_view::npos)
                return std::nullopt;
            tag.rawText = {at, end};
            const std::size_t close = page.find('>', end);
            if (close == std::string_view::npos)
                return std::nullopt;
            at = close + 1;
        }
        tags.push_back(std::move(tag));
    }
    return tags;
}

// An absent attribute and an empty one both read as empty, so callers that must tell them apart
// test the pointer.
std::string_view valueOf(std::string_view page, const Attribute *a)
{
    return a ? page.substr(a->value.begin, a->value.end - a->value.begin) : std::string_view();
}

// The places the stamp writes, each found exactly once.
struct Slots
{
    Range policy;      // the policy meta tag's content="…"
    Range title;       // the message box's caption
    Range help;        // the instructions
    Range memoryPages; // data-memory-pages="…" of the payload's element
    Range payload;     // the payload's base64 text
};

constexpr std::string_view kPayloadId = "sq-payload";
constexpr std::string_view kTitleId = "sq-dialog-title";
constexpr std::string_view kHelpId = "sq-help";

// The content of the element whose start tag is `tag`, up to its end tag;
// the stamp writes nothing into it that could hold that end tag.
std::optional<Range> content(std::string_view page, const Tag &tag)
{
    // The first end tag of that name closes the range, so the element must not hold another of its
    // own kind.
    const std::size_t end = findFolded(page, "</" + tag.name, tag.tag.end);
    if (end == std::string_view::npos)
        return std::nullopt;
    return Range{tag.tag.end, end};
}

std::optional<Slots> findSlots(std::string_view page, const std::vector<Tag> &tags)
{
    if (page.substr(0, 15) != "<!DOCTYPE html>")
        return std::nullopt;
    const Tag *policy = nullptr, *title = nullptr, *help = nullptr, *payload = nullptr;
    // Fills a slot the first time and fails on a second match, so a page with a duplicate is
    // refused rather than edited at one of the two.
    const auto once = [](const Tag *&slot, const Tag &tag) {
        if (slot)
            return false;
        slot = &tag;
        return true;
    };
    for (const Tag &tag : tags) {
        const std::string_view id = valueOf(page, tag.attribute("id"));
        if (tag.name == "meta" &&
            lowered(valueOf(page, tag.attribute("http-equiv"))) == "content-security-policy" &&
            !once(policy, tag))
            return std::nullopt;
        if (id == kTitleId && !once(title, tag))
            return std::nullopt;
        if (id == kHelpId && !once(help, tag))
            return std::nullopt;
        if (id == kPayloadId && !once(payload, tag))
            return std::nullopt;
    }
    if (!policy || !title || !help || !payload || payload->name != "div" ||
        !payload->attribute("hidden"))
        return std::nullopt;
    const Attribute *csp = policy->attribute("content");
    const Attribute *pages = payload->attribute("data-memory-pages");
    // Both values are rewritten between their existing quotes. The policy contains spaces, which
    // would end an unquoted value.
    if (!csp || !csp->quoted || !pages || !pages->quoted)
        return std::nullopt;
    const std::optional<Range> titleText = content(page, *title);
    const std::optional<Range> helpText = content(page, *help);
    const std::optional<Range> payloadText = content(page, *payload);
    if (!titleText || !helpText || !payloadText)
        return std::nullopt;
    // Offsets only, so the result stays valid when slotsOf drops the tags on return.
    return Slots{csp->value, *titleText, *helpText, pages->value, *payloadText};
}

std::optional<Slots> slotsOf(std::string_view page)
{
    const std::optional<std::vector<Tag>> tags = startTags(page);
    if (!tags)
        return std::nullopt;
    return findSlots(page, *tags);
}

// `page` with each range replaced, the ranges in ascending order.
std::string replaced(std::string_view page, std::vector<std::pair<Range, std::string>> edits)
{
    // Sorting lets callers list the edits in any order, but the ranges must not overlap, since
    // each copy starts where the last range ended. For "abcdef" with 1 to 2 as "X" and 4 to 5 as
    // "Y", the result is "aXcdYf".
    std::sort(edits.begin(), edits.end(),
              [](const auto &a, const auto &b) { return a.first.begin < b.first.begin; });
    std::string out;
    std::size_t from = 0;
    for (const auto &[range, text] : edits) {
        out.append(page.substr(from, range.begin - from));
        out += text;
        from = range.end;
    }
    out.append(page.substr(from));
    return out;
}

// A script element the browser runs: no type, or a JavaScript one.
bool runs(std::string_view page, const Tag &tag)
{
    if (tag.name != "script")
        return false;
    const Attribute *type = tag.attribute("type");
    if (!type)
        return true;
    // An empty type still means JavaScript. Another type, such as application/json, makes the
    // element data that the browser does not run, so it gets no hash.
    const std::string t = lowered(valueOf(page, type));
    return t.empty() || t == "text/javascript" || t == "application/javascript" || t == "module";
}

// The CSP source expression that allows exactly this inline text, hashed as
// the browser has it: line breaks normalised to LF before tokenizing.
std::string sha256Source(std::string_view text)
{
    std::string normalised;
    normalised.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // CRLF and a lone CR each become one LF: a, CR, LF, b is hashed as the three bytes a, LF,
        // b.
        if (text[i] == '\r') {
            normalised += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            normalised += text[i];
        }
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char *>(normalised.data()),
                       normalised.size());
    return "'sha256-" + base64(digest) + "'";
}

// What a phone dials: an extension after a pause (","), which dialers on
// phones understand; the number as written otherwise.
std::string telHref(const std::string &phone)
{
    std::string href = phone;
    // Only a second hyphen becomes the pause: 010-12345678-9 gives tel:010-12345678,9, while
    // 010-12345678 has no second one and stays as it is.
    const std::size_t first = href.find('-');
    const std::size_t ext = first == std::string::npos ? first : href.find('-', first + 1);
    if (ext != std::string::npos)
        href[ext] = ',';
    return "tel:" + href;
}

// The instructions as the panel shows them: one paragraph a line, the
// office's number in the last one dialable.
std::string instructionsMarkup(const std::string &phone)
{
    // Each byte is widened to one UTF-16 unit, so the number must be ASCII.
    const std::string text =
        utf8(form::texts::instructions(std::u16string(phone.begin(), phone.end())));
    std::vector<std::string> lines;
    std::size_t from = 0;
    for (std::size_t at; (at = text.find("\r\n", from)) != std::string::npos; from = at + 2)
        lines.push_back(text.substr(from, at - from));
    lines.push_back(text.substr(from));
    std::string out = "\n";
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Escaping comes first, so that the link added below keeps its own markup.
        std::string line = html(lines[i]);
        if (i + 1 == lines.size()) {
            // The last occurrence is linked. A line that does not hold the number stays plain
            // text, without an error.
            const std::size_t at = line.rfind(phone);
            if (at != std::string::npos)
                line.replace(at, phone.size(),
                             "<a href=\"" + telHref(phone) + "\">" + phone + "</a>");
        }
        out += "<p>" + line + "</p>\n";
    }
    return out;
}

std::string payloadProblem(roster::PayloadStatus status)
{
    switch (status) {
    case roster::PayloadStatus::Ok:
        break;
    case roster::PayloadStatus::Missing:
        return "名单载荷是空的";
    case roster::PayloadStatus::Truncated:
        return "名单载荷不完整";
    case roster::PayloadStatus::UnknownVersion:
        return "名单载荷的格式版本不是本程序的";
    case roster::PayloadStatus::Damaged:
        return "名单载荷已损坏（校验值不符）";
    }
    return {};
}

int b64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    // This covers '=' too, so padding that atobBytes did not strip makes the decode fail.
    return -1;
}

// The bytes atob gives for `text` (the WHATWG forgiving-base64 decode):
// ASCII white space dropped, "=" or "==" at the end of a whole number of
// quads dropped, the bits past the last whole byte dropped; nothing when
// it would throw.
std::optional<std::vector<unsigned char>> atobBytes(std::string_view text)
{
    std::string s;
    s.reserve(text.size());
    for (char c : text)
        if (!isSpace(c))
            s += c;
    // Padding is dropped only when it completes a quad: QQ== becomes QQ, while QQ= has length 3,
    // keeps its '=' and is refused.
    if (s.size() % 4 == 0 && !s.empty() && s.back() == '=') {
        s.pop_back();
        if (!s.empty() && s.back() == '=')
            s.pop_back();
    }
    if (s.size() % 4 == 1)
        return std::nullopt;
    std::vector<unsigned char> out;
    out.reserve(s.size() / 4 * 3 + 2);
    unsigned buffer = 0;
    int bits = 0;
    for (char c : s) {
        const int v = b64Value(c);
        if (v < 0)
            return std::nullopt;
        // The buffer holds the bits not yet written out, at most 6 before each step. For TWE, T
        // and W make 1238 in 12 bits: 77 is written and 6 stays in 4 bits; E makes it 388, and 97
        // is written.
        buffer = (buffer << 6) | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<unsigned char>(buffer >> bits));
            buffer &= (1u << bits) - 1;
        }
    }
    return out;
}

} // namespace

bool isStockProgram(std::span<const unsigned char> file)
{
    return slotsOf(textOf(file)).has_value();
}

Stamped withPolicy(std::span<const unsigned char> file)
{
    const std::string_view page = textOf(file);
    const std::optional<std::vector<Tag>> tags = startTags(page);
    const std::optional<Slots> slots = tags ? findSlots(page, *tags) : std::nullopt;
    if (!slots)
        return failed("这不是本程序的网页，或者网页已损坏");
    if (sodium_init() < 0)
        return failed("libsodium 无法在这台计算机上运行");
    // With no style element, styles stays empty and 'none' takes its place, as CSP gives 'none' a
    // meaning only when it stands alone.
    std::string scripts, styles;
    for (const Tag &tag : *tags) {
        const std::string_view raw =
            page.substr(tag.rawText.begin, tag.rawText.end - tag.rawText.begin);
        if (runs(page, tag))
            scripts += sha256Source(raw) + " ";
        else if (tag.name == "style")
            styles += (styles.empty() ? "" : " ") + sha256Source(raw);
    }
    // No connect-src, no frame, no object: the page reaches nothing.
    const std::string policy = "default-src 'none'; script-src " + scripts +
                               "'wasm-unsafe-eval'; style-src " +
                               (styles.empty() ? "'none'" : styles) +
                               "; img-src data:; worker-src blob:; base-uri 'none'; "
                               "form-action 'none'";
    // The edit lies in a meta attribute, outside the hashed texts, so the hashes still fit the
    // result.
    return made(replaced(page, {{slots->policy, policy}}));
}

Stamped stamp(std::span<const unsigned char> stock, std::span<const unsigned char> payload)
{
    const std::string_view page = textOf(stock);
    const std::optional<Slots> slots = slotsOf(page);
    if (!slots)
        return failed("这不是本程序的网页，或者网页已损坏");
    if (!roster::initCrypto())
        return failed("libsodium 无法在这台计算机上运行");
    roster::Payload read;
    // The parsed copy supplies the texts and the memory figures; what goes into the page is the
    // payload's bytes as given.
    const roster::PayloadStatus status = roster::readPayload(payload, read);
    if (status != roster::PayloadStatus::Ok)
        return failed(payloadProblem(status) + "，不能写入网页");

    // The phone number stands in a tel: link as it is: in the form the build
    // values give it (roster/values).
    const std::string phone = utf8(read.contactPhone);
    const roster::values::Checked<std::string> checked = roster::values::checkPhone(phone);
    // A number that checkPhone accepts but would write differently is refused too, because it goes
    // into the link and the text unchanged.
    if (!checked.ok() || checked.value != phone)
        return failed("名单载荷中的电话号码「" + phone + "」不是程序显示的写法");

    const std::uint64_t bytes = web::memoryBytes(read.roster, payload.size());
    // A need equal to the limit still passes. The message rounds the need up, so one byte over 64
    // MiB reads as 65 MiB and never looks as if it fitted.
    if (bytes > web::kMostMemoryBytes)
        return failed("网页里每次查询要向浏览器借 " +
                      std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB 内存（其中密钥派生 " +
                      std::to_string(read.roster.kdf.memlimitBytes >> 20) +
                      " MiB），浏览器最多借给网页 " + std::to_string(web::kMostMemoryBytes >> 20) +
                      " MiB：请降低查询强度（--memlimit-mib）后重新封装");

    // The four ranges all refer to the old page, so they are replaced in one pass. Base64 and
    // digits hold no markup characters and need no escaping; the title does, or it could close its
    // element.
    const std::string pageText =
        replaced(page, {{slots->title, html(read.appTitle)},
                        {slots->help, instructionsMarkup(phone)},
                        {slots->memoryPages, std::to_string(web::memoryPages(bytes))},
                        {slots->payload, base64(payload)}});
    // This comes last because it must see the text as edited. pageText has to live through the
    // call, which returns its own copy.
    return withPolicy({reinterpret_cast<const unsigned char *>(pageText.data()), pageText.size()});
}

std::optional<std::vector<unsigned char>> stampedPayload(std::span<const unsigned char> file)
{
    const std::string_view page = textOf(file);
    const std::optional<Slots> slots = slotsOf(page);
    if (!slots)
        return std::nullopt;
    std::optional<std::vector<unsigned char>> bytes =
        atobBytes(page.substr(slots->payload.begin, slots->payload.end - slots->payload.begin));
    // Empty or all-white-space text decodes to zero bytes without an error, so that case is tested
    // separately.
    if (!bytes || bytes->empty())
        return std::nullopt;
    return bytes;
}

} // namespace image::page
