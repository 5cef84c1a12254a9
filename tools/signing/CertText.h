// A certificate's subject and last day as the office reads them (UTF-8).
#pragma once

#include <windows.h>

#include <wincrypt.h>

#include <string>
#include <string_view>

namespace signing {

std::string utf8(std::wstring_view wide);
// The subject's common name (or the first name Windows finds).
std::string subjectName(PCCERT_CONTEXT cert);
// The last day of its validity in this computer's time zone, "2027年1月31日".
std::string lastDay(PCCERT_CONTEXT cert);
// A system error code in hexadecimal, "0x80090016".
std::string errorCode(unsigned long code);

} // namespace signing
