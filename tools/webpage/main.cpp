// webpage: puts the stock web page together, one self-contained file that
// carries the engine and no roster.
//   webpage --templates DIR --engine ENGINE.js --wasm ENGINE.wasm --icon ICON.png
//           --out PAGE.html
// DIR holds page.html, page.css, page.js and worker.js. The form's controls
// come from its table (app/form/Layout.h): the template names each by its
// design name, @Label1@ for its caption, @Command3:name@ for the name screen
// readers get, @Label3:shown@ for the attributes of its state (the result
// controls start hidden), @Text1(0):maxlength@ for an entry box's limit, and
// every control but those a page cannot have must be placed. The other
// texts are the windows' (app/form/Texts.h) and the page's own few
// (app/web/PageTexts.h); the engine's script and the worker's run from one
// inlined text, the engine's WebAssembly is inlined in base64. What belongs
// to one roster (the payload, the title and phone number that come with it,
// the memory the engine needs for it) the stamp writes into a copy
// (image/page); so does the Content-Security-Policy, which allows exactly the
// inlined script and style by their SHA-256, and which this tool writes for
// the stock page the same way.
// Exit 0 when written, 1 on failure, 2 on bad usage.
#include "app/form/Layout.h"
#include "app/form/Texts.h"
#include "app/web/EngineMemory.h"
#include "app/web/PageTexts.h"
#include "image/page/PageMarkup.h"
#include "image/page/PageStamp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using image::page::html;
using image::page::utf8;

int fail(const std::string &what)
{
    std::fprintf(stderr, "webpage: %s\n", what.c_str());
    return 1;
}

bool readFile(const std::string &path, std::string &out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return bool(in) || in.eof();
}

// A caption: each ASCII space half a character wide, as in the windows'
// fonts, whatever the phone's font makes of a space; the text stays the same.
std::string caption(std::u16string_view text)
{
    std::string out;
    for (char c : html(text)) {
        if (c == ' ')
            out += "<span class=\"sq-sp\"> </span>";
        else
            out += c;
    }
    return out;
}

// A JSON string that is also safe inside a <script> element.
std::string json(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += char(c);
        } else if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", c);
            out += buf;
        } else if (c == 0xe2 && i + 2 < text.size() &&
                   static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                   (static_cast<unsigned char>(text[i + 2]) & 0xfe) == 0xa8) {
            // U+2028 and U+2029 end a line in older JavaScript.
            out += static_cast<unsigned char>(text[i + 2]) == 0xa8 ? "\\u2028" : "\\u2029";
            i += 2;
        } else {
            out += char(c);
        }
    }
    return out + "\"";
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Raw text inside <script> or <style> ends at the first "</script" or
// "</style"; "<!--" would change how the parser reads what follows.
bool safeRawText(const std::string &text, const char *element)
{
    const std::string l = lower(text);
    return l.find(std::string("</") + element) == std::string::npos &&
           l.find("<!--") == std::string::npos;
}

struct Args
{
    std::map<std::string, std::string> values;
    std::string get(const std::string &name) const
    {
        const auto it = values.find(name);
        return it == values.end() ? std::string() : it->second;
    }
};

int usage()
{
    std::fprintf(stderr, "usage: webpage --templates DIR --engine ENGINE.js --wasm ENGINE.wasm "
                         "--icon ICON.png --out PAGE.html\n");
    return 2;
}

std::string base64(const std::string &bytes)
{
    return image::page::base64(
        {reinterpret_cast<const unsigned char *>(bytes.data()), bytes.size()});
}

} // namespace

int main(int argc, char **argv)
{
    static const char *const kNames[] = {"--templates", "--engine", "--wasm", "--icon", "--out"};
    Args args;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (std::find(std::begin(kNames), std::end(kNames), a) == std::end(kNames) || i + 1 >= argc)
            return usage();
        args.values[a] = argv[++i];
    }
    for (const char *name : kNames)
        if (args.get(name).empty())
            return usage();

    const std::string dir = args.get("--templates") + "/";
    std::string page, style, script, workerGlue, engine, wasm, icon;
    const std::pair<std::string, std::string *> inputs[] = {
        {dir + "page.html", &page},      {dir + "page.css", &style},
        {dir + "page.js", &script},      {dir + "worker.js", &workerGlue},
        {args.get("--engine"), &engine}, {args.get("--wasm"), &wasm},
        {args.get("--icon"), &icon},
    };
    for (const auto &[path, into] : inputs)
        if (!readFile(path, *into))
            return fail("cannot read " + path);
    if (wasm.size() < 8 || wasm.compare(0, 4, std::string("\0asm", 4)) != 0)
        return fail(args.get("--wasm") + " is not WebAssembly");
    if (icon.size() < 8 || icon.compare(1, 3, "PNG") != 0)
        return fail(args.get("--icon") + " is not a PNG");

    const std::string worker = engine + "\n" + workerGlue;
    if (!safeRawText(worker, "script") || !safeRawText(script, "script"))
        return fail("a script holds \"</script\" or \"<!--\" and cannot be inlined");
    if (!safeRawText(style, "style"))
        return fail("the style holds \"</style\" or \"<!--\" and cannot be inlined");

    namespace t = form::texts;
    namespace w = web::texts;
    const std::string textsJson = "{\"notFound\":" + json(utf8(t::kNotFoundPrompt)) +
                                  ",\"outOfMemory\":" + json(utf8(t::kOutOfMemory)) +
                                  ",\"unsupported\":" + json(utf8(w::kUnsupported)) +
                                  ",\"damaged\":" + json(utf8(t::kDamagedProgram)) + "}";

    std::map<std::string, std::string> values = {
        // Written below, for the page as it then stands.
        {"CSP", ""},
        {"CAPTION", html(t::kForm1Caption)},
        {"ICON", "data:image/png;base64," + base64(icon)},
        {"STYLE", style},
        {"NO_SCRIPT", html(w::kNoScript)},
        {"BUSY", html(w::kBusy)},
        {"FORM2_CAPTION", html(t::kForm2Caption)},
        {"OK", html(t::kOk)},
        {"TEXTS_JSON", textsJson},
        {"WORKER", worker},
        {"WASM", base64(wasm)},
        // Until a payload is stamped in: enough for the engine to say so.
        {"MEMORY_PAGES", std::to_string(web::kBarePages)},
        {"MAIN", script},
    };
    for (const form::ControlDesign &c : form::kForm1Controls) {
        const std::string name(c.name);
        if (c.id == form::Control::Label5)
            values[name] = "<span class=\"sq-heading-1\">" + html(t::kHeadingFirstLine) +
                           "</span><span class=\"sq-heading-2\">" + html(t::kHeadingSecondLine) +
                           "</span>";
        else if (!c.caption.empty())
            values[name] = caption(c.caption);
        if (c.kind == form::Kind::Button)
            values[name + ":name"] = html(t::accessibleName(c.caption));
        const bool result = form::isResultControl(c.id);
        values[name + ":shown"] = result ? " data-result hidden" : "";
        if (c.kind == form::Kind::TextBox && !result)
            values[name + ":maxlength"] =
                " maxlength=\"" + std::to_string(web::kNumberBoxMaxLength) + "\"";
    }

    // Every @NAME@ of the template, once; the inlined texts are not scanned.
    const auto isNameChar = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
               c == '_' || c == '(' || c == ')' || c == ':';
    };
    std::string out;
    std::set<std::string> used;
    for (std::size_t i = 0; i < page.size();) {
        std::size_t end = i + 1;
        while (page[i] == '@' && end < page.size() && isNameChar(page[end]))
            ++end;
        if (page[i] != '@' || end == i + 1 || end >= page.size() || page[end] != '@') {
            out += page[i++];
            continue;
        }
        const std::string name = page.substr(i + 1, end - i - 1);
        const auto value = values.find(name);
        if (value == values.end())
            return fail("page.html: unknown placeholder @" + name + "@");
        out += value->second;
        used.insert(name);
        i = end + 1;
    }
    // Each control of the form stands on the page in its state, but Command2:
    // a page cannot end the browser.
    for (const form::ControlDesign &c : form::kForm1Controls)
        if (c.id != form::Control::Command2 && !used.count(std::string(c.name) + ":shown"))
            return fail("page.html: no place for " + std::string(c.name) + " (@" +
                        std::string(c.name) + ":shown@)");

    const std::span<const unsigned char> stock(reinterpret_cast<const unsigned char *>(out.data()),
                                               out.size());
    if (!image::page::isStockProgram(stock))
        return fail("page.html: the payload, the message box's title or the instructions have "
                    "no place of their own (ids sq-payload, sq-dialog-title, sq-help), or the "
                    "policy meta tag is missing");
    const image::Stamped written = image::page::withPolicy(stock);
    if (!written.error.empty())
        return fail(written.error);

    const std::string outPath = args.get("--out");
    const std::string tmpPath = outPath + ".tmp";
    {
        std::ofstream f(tmpPath, std::ios::binary | std::ios::trunc);
        if (!f || !f.write(reinterpret_cast<const char *>(written.bytes.data()),
                           std::streamsize(written.bytes.size())))
            return fail("cannot write " + tmpPath);
    }
    if (std::rename(tmpPath.c_str(), outPath.c_str()) != 0)
        return fail("cannot replace " + outPath);
    std::printf("webpage: %s, %zu bytes (%.1f KiB)\n", outPath.c_str(), written.bytes.size(),
                double(written.bytes.size()) / 1024);
    return 0;
}
