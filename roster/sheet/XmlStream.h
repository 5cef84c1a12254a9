// One part's XML parsed with expat as it is inflated, chunk by chunk: no
// tree of it is ever built. Names come with their namespace; a document
// with a DOCTYPE is refused outright (no part of an .xlsx has one, and it is
// where entity expansion and external entities start), and expat's own
// protection against entity amplification stays on. What expat holds at once
// is bounded too: the bytes from one '<' to the next (kMaxMarkupBytes) and
// the elements open at once (kMaxXmlDepth).
#pragma once

#include <string>
#include <string_view>

namespace roster::sheet {

// An element's or attribute's name: `space` is the namespace's URI, empty
// for none.
struct XmlName
{
    std::string_view space;
    std::string_view local;
};

class XmlHandler
{
public:
    virtual ~XmlHandler() = default;
    // `attributes` alternate names and values, ending in nullptr, as expat
    // gives them (names as "URI|local" or "local"). Return an error to stop.
    virtual std::string start(XmlName name, const char **attributes) = 0;
    virtual std::string end(XmlName name) = 0;
    virtual std::string text(std::string_view chunk) = 0;
};

// The value of the attribute `local` in no namespace, or nullptr.
const char *attribute(const char **attributes, std::string_view local);
// The value of the attribute `local` in a namespace whose URI ends in
// `spaceSuffix`, or nullptr.
const char *attribute(const char **attributes, std::string_view spaceSuffix,
                      std::string_view local);
// Whether `space` is SpreadsheetML's main namespace (transitional or
// strict), or none.
bool isMainSpace(std::string_view space);
XmlName splitName(const char *name);
// An XML boolean that is true ("1" or "true"); nullptr is false.
bool isTrue(const char *value);

class XmlStream
{
public:
    // `part` names the part in messages.
    XmlStream(std::string part, XmlHandler &handler);
    XmlStream(const XmlStream &) = delete;
    XmlStream &operator=(const XmlStream &) = delete;
    ~XmlStream();

    // The next chunk; returns an error in Chinese, or empty.
    std::string feed(std::string_view chunk);
    // The end of the part.
    std::string finish();

private:
    std::string parse(const char *data, int size, bool last);
    static void onStart(void *self, const char *name, const char **attributes);
    static void onEnd(void *self, const char *name);
    static void onText(void *self, const char *text, int size);
    static void onDoctype(void *self, const char *, const char *, const char *, int);
    void stop(std::string error);

    std::string m_part;
    XmlHandler &m_handler;
    void *m_parser = nullptr;
    std::string m_error;
    std::size_t m_sinceMarkup = 0;
    int m_depth = 0;
};

} // namespace roster::sheet
