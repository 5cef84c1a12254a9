// What a file is, told by its bytes, not its name: an office's "CSV" may be
// an .xlsx renamed, and a ".xlsx" may be an old .xls.
#pragma once

#include <span>

namespace roster::sheet {

enum class FileKind {
    // A zip holding xl/workbook.xml: Excel 2007 and later, WPS. A zip whose
    // directory is damaged is one when a local header names a part in xl/.
    Xlsx,
    // A zip whose mimetype is an OpenDocument spreadsheet (LibreOffice).
    Ods,
    // An OLE compound file: Excel 97–2003 .xls, WPS .et, and an .xlsx saved
    // with a password to open it.
    OleCompound,
    // Any other zip (a .docx, a folder zipped).
    OtherZip,
    // Anything else: the CSV reader decides.
    Text,
};

FileKind sniffFileKind(std::span<const unsigned char> bytes);

} // namespace roster::sheet
