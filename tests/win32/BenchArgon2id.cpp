// One Argon2id as score-query.exe derives it (the core and the built-in
// roster's strength), timed under Wine, so that ./dev bench can tell what
// Wine and the cross-built libsodium cost apart from what the window adds.
#include "roster/core/BuiltInRoster.h"
#include "roster/core/PairKey.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

int main()
{
    if (!roster::initCrypto())
        return 1;
    const roster::SealedRoster &r = roster::builtInRoster();
    std::vector<double> ms;
    for (int i = 0; i < 7; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const roster::PairKey key =
            roster::PairKey::derive(r.kdf, u"340822199001010018", u"24030100101");
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
        if (!key.isValid())
            return 1;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("one Argon2id under Wine (opslimit %llu, %llu MiB): %.1f ms\n",
                static_cast<unsigned long long>(r.kdf.opslimit),
                static_cast<unsigned long long>(r.kdf.memlimitBytes >> 20), ms[ms.size() / 2]);
    return 0;
}
