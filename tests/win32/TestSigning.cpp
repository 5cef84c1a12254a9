// tools/signing driven from the shell test (signing.sh), one call a run:
//   test_win32_signing sign IN.exe OUT.exe PFX PASSWORD
//   test_win32_signing verify IN.exe
// sign writes OUT.exe only when signPe succeeded; both print what the result
// says, one "key: value" line each, UTF-8, and end with status 0 on success
// and 1 on the error they print.
#include "tools/signing/PeSigning.h"

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

std::vector<unsigned char> readAll(const wchar_t *path)
{
    std::vector<unsigned char> bytes;
    if (FILE *f = _wfopen(path, L"rb")) {
        unsigned char chunk[65536];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, f)) > 0;)
            bytes.insert(bytes.end(), chunk, chunk + n);
        std::fclose(f);
    }
    return bytes;
}

bool writeAll(const wchar_t *path, const std::vector<unsigned char> &bytes)
{
    FILE *f = _wfopen(path, L"wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

void line(const char *key, const std::string &value)
{
    std::printf("%s: %s\n", key, value.c_str());
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    const std::wstring command = argc > 1 ? argv[1] : L"";
    if (command == L"sign" && argc == 6) {
        const auto pe = readAll(argv[2]);
        const auto t0 = std::chrono::steady_clock::now();
        const signing::SignResult r = signing::signPe(pe, argv[4], argv[5]);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (!r.error.empty()) {
            line("error", r.error);
            return 1;
        }
        line("signer", r.signer);
        line("expires", r.expires);
        line("note", r.note);
        line("trust", r.trust);
        std::printf("time: %.0f ms for %zu bytes\n", ms, pe.size());
        return writeAll(argv[3], r.bytes) ? 0 : 1;
    }
    if (command == L"verify" && argc == 3) {
        const signing::VerifyResult r = signing::verifyPeSignature(readAll(argv[2]));
        line("trust", r.trust);
        std::printf("trust status: 0x%08lX\n", static_cast<unsigned long>(r.trustStatus));
        if (!r.ok) {
            line("error", r.error);
            return 1;
        }
        line("signer", r.signer);
        line("expires", r.expires);
        return 0;
    }
    std::fprintf(stderr, "usage: test_win32_signing sign IN.exe OUT.exe PFX PASSWORD\n"
                         "       test_win32_signing verify IN.exe\n");
    return 2;
}
