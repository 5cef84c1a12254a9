// Known answers for the sealed format, computed apart from this code from
// README's "Sealed format" (Python's hashlib for BLAKE2b, libsodium through
// ctypes for Argon2id, ChaCha20 and XChaCha20-Poly1305): three records with
// their digests and ciphertexts, and a whole payload of three slots. Shared
// by the core's known-answer and refusal tests, which every compiler of the
// core runs, and by the writer's test on the host.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace known {

struct Record
{
    int slot;
    std::u16string_view idCard, ticket, name, score;
    const char *ticketDigest, *idDigest, *nameSealed, *scoreSealed;
};

// Salt 00 01 .. 0f, one pass over 8 KiB. Names padded to 32 bytes, scores
// to 16: UTF-16LE, then ISO/IEC 7816-4 padding.
inline constexpr unsigned long long kOpslimit = 1;
inline constexpr unsigned long long kMemlimitBytes = 8192;
inline constexpr std::size_t kNamePadded = 32;
inline constexpr std::size_t kScorePadded = 16;

inline constexpr Record kRecords[] = {
    {1, u"34010219800101001X", u"2024010101", u"张三", u"78.5",
     "6772a9188cf122d451eb798a6cb0ab23968fd1c8afb8b1ec5f3860b866f845bb",
     "783b94a71f13ad35132cba9fb02fc3ad5ba2e029394fe1226616849878f9bf84",
     "0b347fa4cf27ba2d9eed121ee010966ca50c7d598ac4432d0e578e8e3ed1836c"
     "01052fdf5622344c9b5b2f924d454c4d759184cd6e265dc09f8f5b16f8e67472"
     "088cb84aa4a0d892",
     "97f2ec0947c88d3169f2ddcc40d663a58aaf365e54e8306cd8acbee1a9628efb"
     "43dcd3e54019cff213f752c4a4d8b85507a0461c4795f61e"},
    {2, u"340102198001010028", u"2024010102", u"欧阳·娜娜", u"缺考",
     "86ab20a499540da7455df9fede69ddaf0aa8729325e8cb083bfa013cd7bbb14c",
     "6e48e0ddaf82def35cb3cbe2948848d8dd5a0b4073b1ed7f13d8ad0f79d54aba",
     "c1be1cfe184f69583321775c5635b3cdfee0c470861da9329074977c93563b96"
     "f4fa4c6949d2362088b11339d5a3cac7119510fef00b003d5d45a0c85ffdc73d"
     "85543f2604ca1fbc",
     "08b71499e06c80450c66847c90e773939eb15a0cbf13b5fb6095ecf483a8242d"
     "99023912c37bf079ae8364bde2cbc0712d8a9bc6c9ddcaef"},
    // A name with a character outside the BMP (a surrogate pair), in a slot
    // past what 16 bits can number.
    {70001, u"34010219800101003X", u"2024012345", u"李𠀀", u"0",
     "38c19dd051227551a5608ba270fc90cced30b8b6120605a9a1e166be82c23d4b",
     "f5c78b330c0c0833123c2db2816f7c25d48a63c73873be63f18bec2646815962",
     "df303fe142d50750743bcd1d33cbcea1963f241e2ad88fe4bec3400c664e2302"
     "4fbd984226ec9e27e3a87b6ea2411c0efdc99d3d451ce146038c9390d58f5bdb"
     "cc704e9aa4b47a4a",
     "6c82fc03a3f1b1b72ab97e50bc6040baa4e8512d088e7afb335011a42e09c320"
     "7d7b485fe16e548636aa1a630d7a368f104cf304bd6c19aa"},
};

// Records 1 and 2 of kRecords in slots 1 and 2, and a slot of padding
// (0x5a bytes), with these build values.
inline constexpr std::u16string_view kTitle = u"笔试成绩查询";
inline constexpr std::u16string_view kPhone = u"0551-1234567";
inline constexpr std::u16string_view kVersion = u"1.0.0+0123abcd";
inline constexpr std::size_t kPayloadSlots = 3;
inline constexpr unsigned char kPadding = 0x5a;
inline constexpr std::size_t kEntrySizes[] = {32, 72, 32, 56};
inline constexpr const char *kPayload =
    // magic "SQ-PAYLD", format version 1, header size 76, total size 760
    "53512d5041594c44010000004c000000f802000000000000"
    // opslimit 1, memlimit 8192 bytes
    "01000000000000000020000000000000"
    // salt
    "000102030405060708090a0b0c0d0e0f"
    // slot count 3; entry sizes: ticket digest 32, name 72, ID digest 32, score 56
    "0300000020000000480000002000000038000000"
    // ticket digests: slots 1 and 2 hold records 1 and 2, slot 3 is padding
    "6772a9188cf122d451eb798a6cb0ab23968fd1c8afb8b1ec5f3860b866f845bb"
    "86ab20a499540da7455df9fede69ddaf0aa8729325e8cb083bfa013cd7bbb14c"
    "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    // names: slots 1 and 2 hold records 1 and 2, slot 3 is padding
    "0b347fa4cf27ba2d9eed121ee010966ca50c7d598ac4432d0e578e8e3ed1836c"
    "01052fdf5622344c9b5b2f924d454c4d759184cd6e265dc09f8f5b16f8e67472"
    "088cb84aa4a0d892c1be1cfe184f69583321775c5635b3cdfee0c470861da932"
    "9074977c93563b96f4fa4c6949d2362088b11339d5a3cac7119510fef00b003d"
    "5d45a0c85ffdc73d85543f2604ca1fbc5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    // ID-card digests: slots 1 and 2 hold records 1 and 2, slot 3 is padding
    "783b94a71f13ad35132cba9fb02fc3ad5ba2e029394fe1226616849878f9bf84"
    "6e48e0ddaf82def35cb3cbe2948848d8dd5a0b4073b1ed7f13d8ad0f79d54aba"
    "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    // scores: slots 1 and 2 hold records 1 and 2, slot 3 is padding
    "97f2ec0947c88d3169f2ddcc40d663a58aaf365e54e8306cd8acbee1a9628efb"
    "43dcd3e54019cff213f752c4a4d8b85507a0461c4795f61e08b71499e06c8045"
    "0c66847c90e773939eb15a0cbf13b5fb6095ecf483a8242d99023912c37bf079"
    "ae8364bde2cbc0712d8a9bc6c9ddcaef5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    "5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a5a"
    "5a5a5a5a5a5a5a5a"
    // application title 笔试成绩查询, phone 0551-1234567, release version 1.0.0+0123abcd
    "06000000147bd58b1062e97ee567e28b0c00000030003500350031002d003100"
    "3200330034003500360037000e00000031002e0030002e0030002b0030003100"
    "320033006100620063006400"
    // BLAKE2b-256 of all the above
    "ea874cc3f010ef9d6ac3b3d2722300356999422b43a5629ffea8ffe3e5718025";

// Hex (as above) to bytes.
inline std::vector<unsigned char> unhex(std::string_view hex)
{
    const auto nibble = [](char c) {
        return c <= '9' ? c - '0' : c - 'a' + 10;
    };
    std::vector<unsigned char> out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<unsigned char>(nibble(hex[i]) << 4 | nibble(hex[i + 1])));
    return out;
}

} // namespace known
