// One Argon2id as score-query.exe derives it (the core, at the strength of
// the payload stamped into the program that the bench's facts file names:
// the release's), timed under Wine, so that ./dev bench can tell what Wine
// and the cross-built libsodium cost apart from what the window adds.
#include "image/pe/PeStamp.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "tests/win32/drive/WindowTools.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <span>
#include <vector>

int wmain()
{
    // The facts file's exe= line.
    const std::string facts =
        driver::readFile(driver::windowsPath(driver::utf8(SQ_BENCH_FACTS))).value_or("");
    const std::size_t at = facts.find("exe=");
    const std::string exe =
        at == std::string::npos ? "" : facts.substr(at + 4, facts.find('\n', at) - at - 4);
    const std::string file = driver::readFile(driver::windowsPath(exe)).value_or("");
    const auto payloadBytes = image::pe::stampedPayload(std::span<const unsigned char>(
        reinterpret_cast<const unsigned char *>(file.data()), file.size()));
    roster::Payload payload;
    if (!payloadBytes || roster::readPayload(*payloadBytes, payload) != roster::PayloadStatus::Ok) {
        std::fprintf(stderr, "bench_win32_argon2id: no payload in %s\n", exe.c_str());
        return 1;
    }
    if (!roster::initCrypto())
        return 1;
    const roster::KdfParams &kdf = payload.roster.kdf;
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const roster::PairKey key =
            roster::PairKey::derive(kdf, u"340822199001010018", u"24030100101");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!key.isValid())
            return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("one Argon2id under Wine (opslimit %llu, %llu MiB): %.1f ms\n",
                static_cast<unsigned long long>(kdf.opslimit),
                static_cast<unsigned long long>(kdf.memlimitBytes >> 20), ms[ms.size() / 2]);
    return 0;
}
