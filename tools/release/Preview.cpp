/*
 * Turns a roster file into the plain values and texts the release window shows before a release.
 * previewFile reads the bytes and runs them through checkRoster, then copies the result into a
 * Preview. A failed read leaves its reason in `problem`, which columnsText and countText test
 * before anything else. findingPosition needs the Preview's `spreadsheet` flag to word a finding's
 * place.
 */
#include "tools/release/Preview.h"

#include "roster/intake/CellTable.h"
#include "roster/intake/Format.h"
#include "roster/intake/Masking.h"
#include "roster/intake/Utf.h"
#include "tools/common/ToolArgs.h"

namespace roster::release {

Preview previewFile(const std::string &path, const IntakeOptions &options)
{
    Preview p;
    const std::optional<std::string> bytes = tools::readInputFile(path, &p.problem);
    if (!bytes)
        return p;
    IntakeOptions named = options;
    named.fileName = path;
    const IntakeResult result = checkRoster(*bytes, named);
    p.spreadsheet = result.spreadsheet;
    p.sheet = result.sheet;
    p.sheets = result.sheets;
    p.columns = result.columns;
    for (const RosterRecord &r : result.records) {
        // Only the rows shown are capped, at five; the counts below come from the whole result, so
        // 1277 records give five rows and a count of 1277. ID-card numbers are masked before they
        // enter the Preview.
        if (p.rows.size() == kPreviewRows)
            break;
        p.rows.push_back({r.line, utf::toUtf8(maskIdCard(r.idCard)), utf::toUtf8(r.ticket),
                          utf::toUtf8(r.name), utf::toUtf8(r.score)});
    }
    p.records = result.records.size();
    p.errors = result.errorCount();
    p.warnings = result.warningCount();
    p.findings = result.findings;
    p.unlisted = result.unlistedErrors + result.unlistedWarnings;
    return p;
}

std::string columnsText(const Preview &preview)
{
    // Left empty because countText already gives the reason.
    if (!preview.problem.empty())
        return {};
    if (preview.columns.empty())
        return "没有认出表头：第一个非空行应有 身份证号、准考证号、姓名、成绩 四列";
    std::string text;
    for (const HeaderColumn &c : preview.columns) {
        text += text.empty() ? "" : "、";
        text += fill("%1：%2 列", {c.field, table::columnName(c.column)});
        // The file's own heading is added only where it differs from the field's name.
        if (c.header != c.field)
            text += fill("（%1）", {c.header});
    }
    return text;
}

std::string countText(const Preview &preview)
{
    if (!preview.problem.empty())
        return "无法读取：" + preview.problem;
    if (preview.errors == 0)
        return fill("%1 名考生", {std::to_string(preview.records)}) +
               (preview.warnings > 0 ? fill("，%1 个警告", {std::to_string(preview.warnings)})
                                     : std::string());
    return fill("%1 条记录，%2 个错误，%3 个警告：改正错误后才能制作",
                {std::to_string(preview.records), std::to_string(preview.errors),
                 std::to_string(preview.warnings)});
}

std::string findingPosition(const Finding &finding, bool spreadsheet)
{
    // Line numbers start at 1, so zero or less marks a finding about no single line.
    if (finding.line <= 0)
        return "整个文件";
    std::string where = fill("第 %1 行", {std::to_string(finding.line)});
    if (finding.column > 0)
        where += spreadsheet ? " " + table::cellName(finding.line, finding.column)
                             : fill("第 %1 个字符", {std::to_string(finding.column)});
    return where;
}

} // namespace roster::release
