/*
 * Turns certificate fields and system error numbers into UTF-8 text for messages. The wide strings
 * that Windows returns pass through utf8(). No state is kept between calls, so the functions can
 * be called in any order.
 */
#include "tools/signing/CertText.h"

#include <cstdio>
#include <vector>

namespace signing {

std::string utf8(std::wstring_view wide)
{
    // The conversion call fails on a length of 0, so empty text returns early. The length is
    // passed explicitly, so n counts no terminator.
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr,
                            nullptr);
    return out;
}

std::string subjectName(PCCERT_CONTEXT cert)
{
    const DWORD n = CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, nullptr, 0);
    // The count includes the terminating null, where the conversion to a view in the return stops.
    std::vector<wchar_t> name(n > 0 ? n : 1, L'\0');
    CertGetNameStringW(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, name.data(),
                       DWORD(name.size()));
    return utf8(name.data());
}

std::string lastDay(PCCERT_CONTEXT cert)
{
    // NotAfter is in UTC, and the local day can differ: 16:00 UTC on 31 January 2027 is 1 February
    // at UTC+8. If the conversion fails, the UTC day is shown.
    SYSTEMTIME utc{}, local{};
    if (!FileTimeToSystemTime(&cert->pCertInfo->NotAfter, &utc))
        return "（日期不明）";
    if (!SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local))
        local = utc;
    char text[64];
    std::snprintf(text, sizeof text, "%u年%u月%u日", unsigned(local.wYear), unsigned(local.wMonth),
                  unsigned(local.wDay));
    return text;
}

std::string errorCode(unsigned long code)
{
    // Padded to eight digits: 5 becomes "0x00000005", which takes 11 of the 16 bytes with its
    // null.
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lX", code);
    return text;
}

} // namespace signing
