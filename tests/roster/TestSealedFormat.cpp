// Known answers for the sealed byte format: a fixed salt and the weakest
// strength, three records, and the digests and ciphertexts they must give,
// computed independently of this code from the documented construction. The
// core is checked against these bytes, not against itself, by every compiler
// that builds it: this test uses the standard library only, so the Windows
// build runs it too.
#include "roster/core/PairKey.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

using namespace roster;

namespace {

struct Known
{
    int record;
    std::u16string_view idCard, ticket, name, score;
    const char *ticketDigest, *idDigest, *nameSealed, *scoreSealed;
};

// Names padded to 32 bytes, scores to 16: UTF-16LE, then ISO/IEC 7816-4 padding.
constexpr std::size_t kNamePadded = 32;
constexpr std::size_t kScorePadded = 16;

const Known kKnown[] = {
    {1, u"34010219800101001X", u"2024010101", u"张三", u"78.5",
     "65865343cacf7b6642a7143f2015039544a1e5ee7a7a427f31ae36c03078ca29",
     "2cfb698ef6752684a01f9fd5ca4b75ab4d2f3b16b75e6ad0f86a11c21f6fd3a7",
     "0b347fa4cf27ba2d9eed121ee010966ca50c7d598ac4432d0e578e8e3ed1836c"
     "01052fdf5622344c9b5b2f924d454c4d759184cd6e265dc09758730e884e7964"
     "9877f43714ec137b",
     "97f2ec0947c88d3169f2ddcc40d663a58aaf365e54e8306cd8acbee1a9628efb"
     "43dcd3e54019cff225ea7ea75cde8b55ef76d80aef63ae1e"},
    {2, u"340102198001010028", u"2024010102", u"欧阳·娜娜", u"缺考",
     "fc34b8beb98e798d89340211ca08e3dbdc4ff9f008610ec4d04d687312c92866",
     "9ace65d606fc75b9943dfb3544669be48f160aec4b5d57955c7d5865347c1a78",
     "c1be1cfe184f69583321775c5635b3cdfee0c470861da9329074977c93563b96"
     "f4fa4c6949d2362088b11339d5a3cac7119510fef00b003dcfe68fb07f3c523c"
     "753e360b648c65a2",
     "08b71499e06c80450c66847c90e773939eb15a0cbf13b5fb6095ecf483a8242d"
     "99023912c37bf0795e8f50b602a9d955854aefc3f948e8eb"},
    // A name with a character outside the BMP: a surrogate pair.
    {1277, u"34010219800101003X", u"2024012345", u"李𠀀", u"0",
     "ea6ff0904b31c7fa51f1bbf7428fdafa43a1ed173ca19fd89fb22594d008c869",
     "2ec636b4806b88d30b5c2c913fac1d35c190d3f9a6726714b6d939dfc0cf1a37",
     "4274a36f27d319e5289e3daeede4e87f9fe23d1cb0cddf7df014d94b1933904e"
     "4fca660962025b791280543b835d22909e77aebe7027f61354def76f9309e290"
     "7b01b2c07adc4d0b",
     "378c67be486b72b72d0d50e46e976e8254537a2d36d9bbb9d79b02d4a232fcdb"
     "54cd19bcec5932b84460cdd84ea27ff841ebac9e1d6998f5"},
};

int g_failures = 0;

void check(bool ok, int record, const char *what)
{
    if (!ok) {
        std::printf("FAIL record %d: %s\n", record, what);
        ++g_failures;
    }
}

std::string hex(const std::vector<unsigned char> &bytes)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string s;
    for (unsigned char b : bytes) {
        s += kHex[b >> 4];
        s += kHex[b & 0xf];
    }
    return s;
}

std::vector<unsigned char> unhex(std::string_view s)
{
    std::vector<unsigned char> out;
    auto nibble = [](char c) {
        return c <= '9' ? c - '0' : c - 'a' + 10;
    };
    for (std::size_t i = 0; i + 1 < s.size(); i += 2)
        out.push_back(static_cast<unsigned char>(nibble(s[i]) << 4 | nibble(s[i + 1])));
    return out;
}

KdfParams knownKdf()
{
    KdfParams kdf;
    kdf.opslimit = 1;
    kdf.memlimitBytes = 8192;
    for (int i = 0; i < kSaltBytes; ++i)
        kdf.salt[std::size_t(i)] = static_cast<unsigned char>(i);
    return kdf;
}

void checkRecord(const Known &k)
{
    const PairKey key = PairKey::derive(knownKdf(), k.idCard, k.ticket);
    check(key.isValid(), k.record, "key derivation");
    check(hex(key.digest(Column::Zhunkaozhenghao, k.record)) == k.ticketDigest, k.record,
          "ticket digest");
    check(hex(key.digest(Column::Shenfenzhenghao, k.record)) == k.idDigest, k.record,
          "ID-card digest");
    check(hex(key.seal(Column::Xingming, k.record, k.name, kNamePadded)) == k.nameSealed, k.record,
          "name ciphertext");
    check(hex(key.seal(Column::Chengji, k.record, k.score, kScorePadded)) == k.scoreSealed,
          k.record, "score ciphertext");

    // The fixed bytes open to the right texts, and only for their own slot and pair.
    check(key.matches(Column::Shenfenzhenghao, k.record, unhex(k.idDigest)), k.record,
          "ID-card digest matches");
    check(!key.matches(Column::Shenfenzhenghao, k.record + 1, unhex(k.idDigest)), k.record,
          "digest bound to its slot");
    check(key.open(Column::Xingming, k.record, unhex(k.nameSealed)) == std::u16string(k.name),
          k.record, "name opens");
    check(key.open(Column::Chengji, k.record, unhex(k.scoreSealed)) == std::u16string(k.score),
          k.record, "score opens");
    check(!key.open(Column::Chengji, k.record, unhex(k.nameSealed)), k.record,
          "name does not open as a score");
    const PairKey other = PairKey::derive(knownKdf(), k.idCard, u"2024010199");
    check(!other.open(Column::Xingming, k.record, unhex(k.nameSealed)), k.record,
          "another pair opens nothing");
}

} // namespace

int main()
{
    if (!initCrypto()) {
        std::printf("FAIL: libsodium could not be initialised\n");
        return 1;
    }
    for (const Known &k : kKnown)
        checkRecord(k);
    std::printf("%s: %d known records checked\n", g_failures ? "FAIL" : "PASS",
                int(std::size(kKnown)));
    return g_failures ? 1 : 0;
}
