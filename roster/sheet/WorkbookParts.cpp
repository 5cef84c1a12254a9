/*
 * Collects what is needed to find and read a sheet from three XML parts, as handlers fed by start,
 * end and text events. The workbook part yields sheet entries with relationship ids, the
 * relationships part turns such an id or a type into a part name, and the shared strings part
 * builds a table addressed by position. Callbacks return an empty string to go on or a message to
 * report. Limits are tested before an entry is stored, so the vectors stay within them.
 */
#include "roster/sheet/WorkbookParts.h"

#include "roster/sheet/Text.h"

namespace roster::sheet {

namespace {

constexpr std::string_view kWorkbookPartName = "xl/workbook.xml";

std::string broken(std::string_view part)
{
    return "文件里的部件" + text::quoted(part) +
           " 已损坏：请用 Excel 或 WPS 打开原表格，重新另存为 .xlsx 后再试";
}

std::string tooLong(std::size_t index, int cellChars)
{
    return "文件的共享字符串表中第 " + std::to_string(index) + " 个字符串超过 " +
           std::to_string(cellChars) +
           " 个字符（Excel 单元格的上限），不是 Excel 或 WPS 写的：请确认文件的来源";
}

// A relationship's target against the workbook's folder "xl/": "/xl/a.xml"
// is from the package's root, "worksheets/sheet1.xml" and "../x.xml" from
// the folder.
std::string resolve(std::string_view target)
{
    // "worksheets/sheet1.xml" becomes "xl/worksheets/sheet1.xml", and "../x.xml" drops the "xl"
    // and becomes "x.xml". A ".." at the root is ignored, and empty or "." segments vanish, so the
    // result has no leading or doubled slash.
    std::vector<std::string> segments;
    std::string_view rest = target;
    if (rest.starts_with('/'))
        rest.remove_prefix(1);
    else
        segments.emplace_back("xl");
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view segment = rest.substr(0, slash);
        if (segment == "..") {
            if (!segments.empty())
                segments.pop_back();
        } else if (!segment.empty() && segment != ".") {
            segments.emplace_back(segment);
        }
        if (slash == std::string_view::npos)
            break;
        rest.remove_prefix(slash + 1);
    }
    std::string part;
    for (const std::string &s : segments)
        part += (part.empty() ? "" : "/") + s;
    return part;
}

} // namespace

std::string TextBudget::take(std::size_t bytes)
{
    // The sum is kept even when it passes the limit, so a caller must stop at the error. Reaching
    // the limit exactly still fits.
    used += bytes;
    if (used <= limit)
        return {};
    return "文件里的文字合计超过 " + text::sizeText(limit) +
           "（本工具的上限），远多于一份名单会有的：请删去与名单无关的工作表或列后再试";
}

std::size_t rawTextBytes(const Limits &limits)
{
    // An unescaped UTF-16 unit takes at most three bytes of UTF-8, so the seven of an escape cover
    // both forms: 100 characters allow 700 raw bytes.
    return std::size_t(limits.cellChars) * 7;
}

std::string WorkbookPart::start(XmlName name, const char **attributes)
{
    // Elements of other namespaces count too, because end() lowers the depth for them as well. The
    // root is at depth 1.
    ++m_depth;
    if (!isMainSpace(name.space))
        return {};
    if (m_depth == 2 && name.local == "workbookPr") {
        date1904 = isTrue(attribute(attributes, "date1904"));
    } else if (m_depth == 2 && name.local == "sheets") {
        m_inSheets = true;
    } else if (m_depth == 3 && m_inSheets && name.local == "sheet") {
        const char *sheetName = attribute(attributes, "name");
        const char *id = attribute(attributes, "/relationships", "id");
        if (!sheetName || !id || std::string_view(id).size() > kMaxRelationshipIdBytes)
            return broken(kWorkbookPartName);
        if (text::utf16Length(sheetName) > kMaxSheetNameChars)
            return "工作簿里有工作表的名字超过 " + std::to_string(kMaxSheetNameChars) +
                   " 个字符（" + text::shown(sheetName) +
                   "），不是 Excel 或 WPS 写的：请在 Excel 或 WPS 里给它改个短些的名字后再试";
        // Tested before the entry is added: with a maximum of 3, the third sheet is accepted and
        // the fourth is refused.
        if (int(sheets.size()) >= m_maxSheets)
            return "工作簿的工作表超过 " + std::to_string(m_maxSheets) +
                   " 个（本工具的上限），不像是考生名单：请确认选对了文件";
        Entry e;
        e.info.name = sheetName;
        // A missing or unknown state counts as visible.
        const std::string_view state =
            attribute(attributes, "state") ? attribute(attributes, "state") : "";
        e.info.state = state == "hidden"       ? SheetState::Hidden
                       : state == "veryHidden" ? SheetState::VeryHidden
                                               : SheetState::Visible;
        e.relationship = id;
        sheets.push_back(std::move(e));
    }
    return {};
}

std::string WorkbookPart::end(XmlName name)
{
    // The depth is compared before it is lowered, so the closing tag sees the same 2 as its
    // opening tag did.
    if (m_depth == 2 && isMainSpace(name.space) && name.local == "sheets")
        m_inSheets = false;
    --m_depth;
    return {};
}

std::string RelationshipsPart::start(XmlName name, const char **attributes)
{
    if (name.local != "Relationship")
        return {};
    // An incomplete, external or overlong entry is skipped without an error and does not count
    // towards the maximum. If a sheet needed it, the lookup by id finds nothing and readWorkbook
    // reports that sheet.
    const char *id = attribute(attributes, "Id");
    const char *type = attribute(attributes, "Type");
    const char *target = attribute(attributes, "Target");
    const char *mode = attribute(attributes, "TargetMode");
    // A link out of the package names no part of it.
    if (!id || !type || !target || (mode && std::string_view(mode) == "External") ||
        std::string_view(id).size() > kMaxRelationshipIdBytes ||
        std::string_view(target).size() > kMaxPartNameBytes ||
        std::string_view(type).size() > kMaxPartNameBytes)
        return {};
    if (int(relationships.size()) >= m_max)
        return "文件里的关系表超过 " + std::to_string(m_max) +
               " 项（本工具的上限），不像是 Excel 工作簿：请确认选对了文件";
    std::string_view t(type);
    // Only the last segment is kept, so byType can compare short names whatever the prefix; a type
    // without a slash is kept whole.
    const std::size_t slash = t.rfind('/');
    relationships.push_back({id,
                             std::string(slash == std::string_view::npos ? t : t.substr(slash + 1)),
                             resolve(target)});
    return {};
}

const RelationshipsPart::Relationship *RelationshipsPart::byId(std::string_view id) const
{
    // The first match wins when an id occurs twice. The pointer refers into `relationships` and
    // holds only until that vector changes.
    for (const Relationship &r : relationships) {
        if (r.id == id)
            return &r;
    }
    return nullptr;
}

const RelationshipsPart::Relationship *RelationshipsPart::byType(std::string_view type) const
{
    for (const Relationship &r : relationships) {
        if (r.type == type)
            return &r;
    }
    return nullptr;
}

std::string SharedStringsPart::start(XmlName name, const char **)
{
    // An element is recognised by its parent's tag, so anything below an unknown element is Other
    // as well. A "t" under "rPh" also becomes Other, which keeps phonetic guides out of the
    // string.
    const Tag parent = m_open.empty() ? Tag::Other : m_open.back();
    Tag tag = Tag::Other;
    if (isMainSpace(name.space)) {
        if (m_open.empty() && name.local == "sst")
            tag = Tag::Sst;
        else if (parent == Tag::Sst && name.local == "si")
            tag = Tag::Si;
        else if (parent == Tag::Si && name.local == "r")
            tag = Tag::Run;
        else if (parent == Tag::Si && name.local == "rPh")
            tag = Tag::Phonetic;
        else if ((parent == Tag::Si || parent == Tag::Run) && name.local == "t")
            tag = Tag::Text;
    }
    // Unrecognised elements are pushed too, since end() pops one tag per closing element.
    m_open.push_back(tag);
    if (tag == Tag::Si) {
        if (strings.size() >= m_limits.sharedStrings)
            return "文件的共享字符串表有超过 " + std::to_string(m_limits.sharedStrings) +
                   " 个字符串（本工具的上限），远多于一份名单会有的：请确认选对了文件";
        // Cleared per "si" and not per run, so the runs "Ab" and "c" of one item join to "Abc".
        m_current.clear();
    }
    m_collecting = tag == Tag::Text;
    return {};
}

std::string SharedStringsPart::end(XmlName)
{
    const Tag tag = m_open.empty() ? Tag::Other : m_open.back();
    if (!m_open.empty())
        m_open.pop_back();
    m_collecting = false;
    if (tag != Tag::Si)
        return {};
    // Unescaping waits for the end of the item because an escape may be split between chunks.
    // Length and budget are then measured on the decoded text.
    std::string value = text::unescapeXString(m_current);
    if (text::utf16Length(value) > std::size_t(m_limits.cellChars))
        return tooLong(strings.size() + 1, m_limits.cellChars);
    if (std::string error = m_budget.take(value.size()); !error.empty())
        return error;
    // An item without text still adds an empty string; skipping it would shift the index of those
    // after it.
    strings.push_back(std::move(value));
    return {};
}

std::string SharedStringsPart::text(std::string_view chunk)
{
    if (!m_collecting)
        return {};
    // Checked before appending, so an endless string is stopped while it streams in and not only
    // at its closing tag.
    if (m_current.size() + chunk.size() > rawTextBytes(m_limits))
        return tooLong(strings.size() + 1, m_limits.cellChars);
    m_current += chunk;
    return {};
}

} // namespace roster::sheet
