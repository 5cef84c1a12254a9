// Smoke check of a libsodium build: one Argon2id13 derivation (opslimit 3,
// 64 MiB) from a fixed password and salt, on a std::thread as the program
// does its lookups. Prints the key in hex and the time taken. With
// --expect HEX it fails unless the key matches, so the same source checks a
// cross build (under Wine, or node for WebAssembly) against a native one.
#include <sodium.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr char kPassword[] = "110101199003077777|2024060100001";
constexpr unsigned char kSalt[crypto_pwhash_SALTBYTES] = {
    0x73, 0x63, 0x6f, 0x72, 0x65, 0x2d, 0x71, 0x75, 0x65, 0x72, 0x79, 0x2d, 0x73, 0x61, 0x6c, 0x74};
constexpr unsigned long long kOpsLimit = 3;
constexpr size_t kMemLimit = 64u * 1024u * 1024u;

} // namespace

int main(int argc, char **argv)
{
    const char *expect = nullptr;
    if (argc == 3 && std::strcmp(argv[1], "--expect") == 0) {
        expect = argv[2];
    } else if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--expect HEX]\n", argv[0]);
        return 2;
    }
    if (sodium_init() < 0) {
        std::fprintf(stderr, "sodium_init failed\n");
        return 1;
    }

    unsigned char key[32];
    int rc = -1;
    const auto start = std::chrono::steady_clock::now();
    const auto derive = [&] {
        rc = crypto_pwhash(key, sizeof key, kPassword, std::strlen(kPassword), kSalt, kOpsLimit,
                           kMemLimit, crypto_pwhash_ALG_ARGON2ID13);
    };
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // A WebAssembly build without threads has no std::thread to start.
    derive();
#else
    std::thread worker(derive);
    worker.join();
#endif
    const auto ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (rc != 0) {
        std::fprintf(stderr, "crypto_pwhash failed (out of memory?)\n");
        return 1;
    }

    char hex[2 * sizeof key + 1];
    sodium_bin2hex(hex, sizeof hex, key, sizeof key);
    std::printf("libsodium %s avx2=%d key=%s ms=%.1f\n", sodium_version_string(),
                sodium_runtime_has_avx2(), hex, ms);
    if (expect && std::string(expect) != hex) {
        std::fprintf(stderr, "key mismatch: expected %s\n", expect);
        return 1;
    }
    return 0;
}
