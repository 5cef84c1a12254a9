// The parts of a workbook read before its sheet: the workbook (its sheets
// in order), the workbook's relationships (which part holds each sheet, the
// shared strings and the styles) and the shared strings.
#pragma once

#include "roster/sheet/Limits.h"
#include "roster/sheet/Xlsx.h"
#include "roster/sheet/XmlStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace roster::sheet {

// Text the reader holds, against limits.textBytes.
struct TextBudget
{
    std::uint64_t used = 0;
    std::uint64_t limit = 0;

    // Counts `bytes` more; the error when they do not fit, or empty.
    std::string take(std::size_t bytes);
};

class WorkbookPart : public XmlHandler
{
public:
    struct Entry
    {
        SheetInfo info;
        std::string relationship;
    };

    explicit WorkbookPart(int maxSheets)
        : m_maxSheets(maxSheets)
    {}
    std::string start(XmlName name, const char **attributes) override;
    std::string end(XmlName name) override;
    std::string text(std::string_view) override { return {}; }

    std::vector<Entry> sheets;
    bool date1904 = false;

private:
    int m_maxSheets;
    int m_depth = 0;
    bool m_inSheets = false;
};

class RelationshipsPart : public XmlHandler
{
public:
    struct Relationship
    {
        std::string id;
        // The type's last path segment: "worksheet", "sharedStrings", …
        std::string type;
        // The part's name in the zip, resolved against the workbook's folder.
        std::string part;
    };

    explicit RelationshipsPart(int maxRelationships)
        : m_max(maxRelationships)
    {}
    std::string start(XmlName name, const char **attributes) override;
    std::string end(XmlName) override { return {}; }
    std::string text(std::string_view) override { return {}; }

    std::vector<Relationship> relationships;

    const Relationship *byId(std::string_view id) const;
    const Relationship *byType(std::string_view type) const;

private:
    int m_max;
};

class SharedStringsPart : public XmlHandler
{
public:
    SharedStringsPart(const Limits &limits, TextBudget &budget)
        : m_limits(limits)
        , m_budget(budget)
    {}
    std::string start(XmlName name, const char **attributes) override;
    std::string end(XmlName name) override;
    std::string text(std::string_view chunk) override;

    std::vector<std::string> strings;

private:
    enum class Tag : std::uint8_t { Other, Sst, Si, Run, Phonetic, Text };
    const Limits &m_limits;
    TextBudget &m_budget;
    std::vector<Tag> m_open;
    bool m_collecting = false;
    std::string m_current;
};

// What a shared string's or a cell's text run may grow to before it is
// unescaped and counted: seven bytes for each character ("_xHHHH_").
std::size_t rawTextBytes(const Limits &limits);

} // namespace roster::sheet
