/*
 * Pushes a part's XML through expat and hands each start tag, end tag and run of text to an
 * XmlHandler. feed() measures the distance between '<' characters before parse() gives the chunk
 * to expat, which calls the static callbacks before it returns. A callback can't return an error
 * through expat, so stop() keeps it in m_error and parse() picks it up afterwards. Chunks must be
 * fed in document order, with finish() last.
 */
#include "roster/sheet/XmlStream.h"

#include "roster/sheet/Limits.h"
#include "roster/sheet/Text.h"

#include <expat.h>

#include <climits>
#include <cstring>

namespace roster::sheet {

namespace {

// Expat puts this between URI and local name; it can't occur in an XML name, so the last one is
// the boundary.
constexpr char kSeparator = '|';

XML_Parser parserOf(void *p)
{
    return static_cast<XML_Parser>(p);
}

} // namespace

// Splits at the last bar, as a URI could hold one itself: "urn:a|row" gives "urn:a" and "row".
// Both views point into `name` and last only as long as it does.
XmlName splitName(const char *name)
{
    const std::string_view s(name);
    const std::size_t bar = s.rfind(kSeparator);
    if (bar == std::string_view::npos)
        return {{}, s};
    return {s.substr(0, bar), s.substr(bar + 1)};
}

const char *attribute(const char **attributes, std::string_view local)
{
    for (const char **a = attributes; a[0]; a += 2) {
        const XmlName n = splitName(a[0]);
        if (n.space.empty() && n.local == local)
            return a[1];
    }
    return nullptr;
}

const char *attribute(const char **attributes, std::string_view spaceSuffix, std::string_view local)
{
    for (const char **a = attributes; a[0]; a += 2) {
        const XmlName n = splitName(a[0]);
        // The size test must come before the subtraction, which would wrap for a URI shorter than
        // the suffix and make substr throw.
        if (n.local == local && n.space.size() >= spaceSuffix.size() &&
            n.space.substr(n.space.size() - spaceSuffix.size()) == spaceSuffix)
            return a[1];
    }
    return nullptr;
}

bool isTrue(const char *value)
{
    return value && (std::string_view(value) == "1" || std::string_view(value) == "true");
}

bool isMainSpace(std::string_view space)
{
    return space.empty() || space == "http://schemas.openxmlformats.org/spreadsheetml/2006/main" ||
           space == "http://purl.oclc.org/ooxml/spreadsheetml/main";
}

XmlStream::XmlStream(std::string part, XmlHandler &handler)
    : m_part(std::move(part))
    , m_handler(handler)
{
    XML_Parser parser = XML_ParserCreateNS(nullptr, kSeparator);
    m_parser = parser;
    // A constructor can't return the error, so m_parser stays null and parse() reports it.
    if (!parser)
        return;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    XML_SetStartDoctypeDeclHandler(parser, onDoctype);
    // No parameter entities and no external entity is ever loaded (there is
    // no handler for one): a DOCTYPE is refused before either could matter.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
}

XmlStream::~XmlStream()
{
    if (m_parser)
        XML_ParserFree(parserOf(m_parser));
}

// Keeps the first error, because expat may still make a callback or two after being stopped, and a
// later complaint must not hide the cause. XML_FALSE makes the stop final, so the running
// XML_Parse fails.
void XmlStream::stop(std::string error)
{
    if (m_error.empty())
        m_error = std::move(error);
    XML_StopParser(parserOf(m_parser), XML_FALSE);
}

void XmlStream::onStart(void *self, const char *name, const char **attributes)
{
    auto *s = static_cast<XmlStream *>(self);
    // Counted before the handler sees the element: one at depth kMaxXmlDepth still gets through,
    // the next is refused.
    if (++s->m_depth > kMaxXmlDepth) {
        s->stop("文件里的部件" + text::quoted(s->m_part) + "的 XML 嵌套超过 " +
                std::to_string(kMaxXmlDepth) +
                " 层（本工具的上限），Excel 和 WPS 写的 .xlsx 不会这样：请确认文件的来源");
        return;
    }
    std::string error = s->m_handler.start(splitName(name), attributes);
    if (!error.empty())
        s->stop(std::move(error));
}

void XmlStream::onEnd(void *self, const char *name)
{
    auto *s = static_cast<XmlStream *>(self);
    --s->m_depth;
    std::string error = s->m_handler.end(splitName(name));
    if (!error.empty())
        s->stop(std::move(error));
}

// Expat may split one text over several calls, so a handler has to join the pieces itself.
void XmlStream::onText(void *self, const char *text, int size)
{
    auto *s = static_cast<XmlStream *>(self);
    std::string error = s->m_handler.text(std::string_view(text, std::size_t(size)));
    if (!error.empty())
        s->stop(std::move(error));
}

void XmlStream::onDoctype(void *self, const char *, const char *, const char *, int)
{
    auto *s = static_cast<XmlStream *>(self);
    s->stop("文件里的部件" + text::quoted(s->m_part) +
            "含有文档类型声明（DOCTYPE），Excel 和 WPS 写的 .xlsx 里不会有：可能是专门做来攻击"
            "读取程序的文件，已拒绝。请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试");
}

std::string XmlStream::parse(const char *data, int size, bool last)
{
    if (!m_parser)
        return "内存不足，无法读取文件里的部件" + text::quoted(m_part);
    // After a stored error, later calls repeat it instead of feeding a stopped parser.
    if (!m_error.empty())
        return m_error;
    XML_Parser parser = parserOf(m_parser);
    if (XML_Parse(parser, data, size, last) == XML_STATUS_OK)
        return {};
    // Looked at before expat's own code, which after stop() says only that parsing was aborted.
    if (!m_error.empty())
        return m_error;
    const XML_Error code = XML_GetErrorCode(parser);
    if (code == XML_ERROR_AMPLIFICATION_LIMIT_BREACH)
        return "文件里的部件" + text::quoted(m_part) +
               "展开的实体过多，像是专门做来耗尽内存的文件，已拒绝：请确认文件的来源";
    if (code == XML_ERROR_NO_MEMORY)
        return "内存不足，无法读取文件里的部件" + text::quoted(m_part);
    // Expat counts lines from 1 but columns from 0, hence the + 1.
    m_error = "文件里的部件" + text::quoted(m_part) + "的 XML 在第 " +
              std::to_string(XML_GetCurrentLineNumber(parser)) + " 行第 " +
              std::to_string(XML_GetCurrentColumnNumber(parser) + 1) +
              " 列格式有误，文件已损坏：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";
    return m_error;
}

std::string XmlStream::feed(std::string_view chunk)
{
    // The longest stretch without a '<', carried over from the chunks before.
    for (std::size_t from = 0;;) {
        const std::size_t lt = chunk.find('<', from);
        const std::size_t stretch = (lt == std::string_view::npos ? chunk.size() : lt) - from;
        // Tested before expat can buffer the bytes. With 10 carried over, the chunk "ab<c" is
        // checked at 12, drops to 0 at the '<', and carries 1 onward.
        if (m_sinceMarkup + stretch > kMaxMarkupBytes) {
            m_error = "文件里的部件" + text::quoted(m_part) + "有一段超过 " +
                      text::sizeText(kMaxMarkupBytes) +
                      " 的 XML 标记或文字（本工具的上限；单元格最长的文字也远不到这么长）："
                      "请确认文件的来源";
            return m_error;
        }
        if (lt == std::string_view::npos) {
            m_sinceMarkup += stretch;
            break;
        }
        m_sinceMarkup = 0;
        from = lt + 1;
    }
    // Chunks come from the zip in pieces far below INT_MAX.
    while (chunk.size() > std::size_t(INT_MAX)) {
        std::string error = parse(chunk.data(), INT_MAX, false);
        if (!error.empty())
            return error;
        chunk.remove_prefix(std::size_t(INT_MAX));
    }
    return parse(chunk.data(), int(chunk.size()), false);
}

std::string XmlStream::finish()
{
    // The empty final call tells expat that nothing follows, so an unclosed element or a cut-off
    // tag becomes an error.
    return parse(nullptr, 0, true);
}

} // namespace roster::sheet
