/*
 * Signs a PE program with an Authenticode signature and verifies such signatures. signPe() hashes
 * the padded file, wraps the hash in SpcIndirectDataContent, signs attributes that carry that
 * content's digest, and appends the resulting PKCS#7 message as the certificate table.
 * verifyPeSignature() goes the other way: it finds the table, decodes the message and has
 * checkMessage() follow the chain from file hash to content, attributes and signer's key. signPe()
 * hands out its bytes only after that same verification succeeds. What WinVerifyTrust says is
 * reported beside the result and does not decide it.
 */
#include "tools/signing/PeSigning.h"

#include "tools/signing/CertText.h"
#include "tools/signing/CodeSigningKey.h"
#include "tools/signing/Der.h"
#include "tools/signing/PeImage.h"

#include <windows.h>

#include <imagehlp.h>
#include <softpub.h>
#include <wincrypt.h>
#include <wintrust.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace signing {

namespace {

using der::Bytes;

// DER of the object identifiers and algorithm identifiers written here.
constexpr unsigned char kSignedDataOid[] = {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86,
                                            0xf7, 0x0d, 0x01, 0x07, 0x02};
constexpr unsigned char kIndirectDataOid[] = {0x06, 0x0a, 0x2b, 0x06, 0x01, 0x04,
                                              0x01, 0x82, 0x37, 0x02, 0x01, 0x04};
constexpr unsigned char kPeImageDataOid[] = {0x06, 0x0a, 0x2b, 0x06, 0x01, 0x04,
                                             0x01, 0x82, 0x37, 0x02, 0x01, 0x0f};
constexpr unsigned char kSha256AlgorithmId[] = {0x30, 0x0d, 0x06, 0x09, 0x60, 0x86, 0x48, 0x01,
                                                0x65, 0x03, 0x04, 0x02, 0x01, 0x05, 0x00};
constexpr unsigned char kVersion1[] = {0x02, 0x01, 0x01};
constexpr unsigned char kDerNull[] = {0x05, 0x00};
// SpcStatementType: individual code signing.
constexpr unsigned char kIndividualStatement[] = {0x30, 0x0c, 0x06, 0x0a, 0x2b, 0x06, 0x01,
                                                  0x04, 0x01, 0x82, 0x37, 0x02, 0x01, 0x15};
// The unauthenticated attribute that nests a further signature.
constexpr char kNestedSignatureOid[] = "1.3.6.1.4.1.311.2.4.1";
constexpr WORD kRevision2 = 0x0200;
constexpr WORD kPkcsSignedData = 0x0002;
constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// crypt32 allocates with LocalAlloc when it is given CRYPT_DECODE_ALLOC_FLAG, so the memory has to
// go back through LocalFree.
struct LocalFreeDeleter
{
    void operator()(void *p) const { LocalFree(p); }
};
template <typename T> using LocalPtr = std::unique_ptr<T, LocalFreeDeleter>;

// Asks for the size, then encodes. The second call may need less than the first announced, so the
// buffer is cut to the final size; otherwise stray bytes would end up in the signed data.
bool encode(LPCSTR type, const void *value, Bytes &out)
{
    DWORD size = 0;
    if (!CryptEncodeObjectEx(kEncoding, type, value, 0, nullptr, nullptr, &size))
        return false;
    out.resize(size);
    if (!CryptEncodeObjectEx(kEncoding, type, value, 0, nullptr, out.data(), &size))
        return false;
    out.resize(size);
    return true;
}

// The result is one allocation, and the structure's pointers lead into it. Views taken from it, as
// by blobOf(), are valid only while the returned pointer lives.
template <typename T> LocalPtr<T> decode(LPCSTR type, std::span<const unsigned char> bytes)
{
    void *out = nullptr;
    DWORD size = 0;
    if (!CryptDecodeObjectEx(kEncoding, type, bytes.data(), DWORD(bytes.size()),
                             CRYPT_DECODE_ALLOC_FLAG, nullptr, &out, &size))
        return nullptr;
    return LocalPtr<T>(static_cast<T *>(out));
}

// SpcIndirectDataContent: the file is a PE image, and this is its SHA-256
// hash. Written here: Wine's encoder of it fails, and its SpcPeImageData
// leaves out the flags.
Bytes indirectData(const Sha256 &hash)
{
    // SpcPeImageData: no flags, and the file link that Windows writes,
    // [2] { [0] IMPLICIT BMPString "<<<Obsolete>>>" }.
    Bytes obsolete;
    // A BMPString has two bytes per character, high byte first: '<' becomes 00 3C, and the 14
    // characters give 28 bytes.
    for (char c : std::string_view("<<<Obsolete>>>"))
        obsolete.insert(obsolete.end(), {0, static_cast<unsigned char>(c)});
    constexpr unsigned char kNoFlags[] = {0x03, 0x01, 0x00};
    // The inner elements are temporaries that last until the end of this statement. That is
    // enough, because element() copies its parts into the result.
    const Bytes imageData = der::element(
        der::kSequence,
        {kNoFlags,
         der::element(der::kContext0, {der::element(0xa2, {der::element(0x80, {obsolete})})})});
    // The first inner sequence says what was hashed, the second holds the algorithm and the
    // digest. peImageHash() reads this same shape back.
    return der::element(der::kSequence,
                        {der::element(der::kSequence, {kPeImageDataOid, imageData}),
                         der::element(der::kSequence, {kSha256AlgorithmId,
                                                       der::element(der::kOctetString, {hash})})});
}

// The hash that an SpcIndirectDataContent holds for a PE image, if it is
// one and the hash is SHA-256.
std::optional<std::span<const unsigned char>> peImageHash(std::span<const unsigned char> content)
{
    // The data element comes first inside the outer sequence, and the digest info starts right
    // behind it, at data->size. Each read depends on the one before, so damaged input ends in an
    // empty optional.
    const auto whole = der::read(content);
    const auto data = whole ? der::read(whole->value) : std::nullopt;
    const auto digestInfo = data ? der::read(whole->value.subspan(data->size)) : std::nullopt;
    if (!whole || whole->tag != der::kSequence || !data || data->tag != der::kSequence ||
        !digestInfo || digestInfo->tag != der::kSequence ||
        !std::ranges::equal(data->value.first(std::min(data->value.size(), sizeof kPeImageDataOid)),
                            std::span(kPeImageDataOid)))
        return std::nullopt;
    // The length is limited to what is there, so short input fails the comparison below instead of
    // being read past its end. The identifier must match byte for byte, parameters included.
    const auto algorithm =
        digestInfo->value.first(std::min(digestInfo->value.size(), sizeof kSha256AlgorithmId));
    const auto digest = der::read(digestInfo->value.subspan(algorithm.size()));
    if (!std::ranges::equal(algorithm, std::span(kSha256AlgorithmId)) || !digest ||
        digest->tag != der::kOctetString || digest->value.size() != sizeof(Sha256))
        return std::nullopt;
    // A view into the caller's content, which must outlive it.
    return digest->value;
}

// What a signer's message digest covers: the content's octets without its
// own tag and length.
std::optional<std::span<const unsigned char>> contentOctets(std::span<const unsigned char> content)
{
    // The sequence must fill the input exactly. Extra bytes behind it would belong to the content
    // but not to the digest.
    const auto e = der::read(content);
    if (!e || e->tag != der::kSequence || e->size != content.size())
        return std::nullopt;
    return e->value;
}

// The lowest byte goes first: 0x00012340 is stored as 40 23 01 00. The caller makes sure that four
// bytes are there.
void writeLe32(Bytes &file, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

std::uint32_t readLe32(std::span<const unsigned char> file, std::size_t at)
{
    // Starts with the highest byte, at + 3, and shifts it up as the lower ones follow.
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | file[at + i];
    return v;
}

std::string trustText(LONG status)
{
    struct Known
    {
        LONG status;
        const char *text;
    };
    static const Known known[] = {
        {LONG(CERT_E_UNTRUSTEDROOT),
         "证书链不通到本机受信任的根证书。用测试证书或本机不认识的签发机构签名时，这在意料之中；"
         "考生的电脑是否认可，取决于证书的签发机构"},
        {LONG(CERT_E_CHAINING), "找不到通到受信任的根证书的完整证书链"},
        {LONG(CERT_E_EXPIRED), "证书已过期，或签名时不在有效期内"},
        {LONG(CERT_E_WRONG_USAGE), "证书不能用于代码签名"},
        {LONG(TRUST_E_NOSIGNATURE), "没有找到签名"},
        {LONG(TRUST_E_BAD_DIGEST), "文件与签名不符"},
        {LONG(TRUST_E_EXPLICIT_DISTRUST), "证书被明确设为不信任"},
        {LONG(TRUST_E_SUBJECT_NOT_TRUSTED), "不信任这个签名"},
        {LONG(CERT_E_REVOKED), "证书已被吊销"},
    };
    // A status missing from the table still gets a text, with its number in hexadecimal.
    std::string head = "Windows 的信任检查（WinVerifyTrust）：";
    if (status == 0)
        return head + "通过";
    for (const Known &k : known)
        if (k.status == status)
            return head + k.text + "（" + errorCode(DWORD(status)) + "）";
    return head + "没有通过（" + errorCode(DWORD(status)) + "）";
}

// WinVerifyTrust on the bytes as a PE image: chain, usage and trust, with no
// revocation check and nothing fetched from the network. It reads a file
// (Wine's takes no bytes in memory, WTD_CHOICE_BLOB), so the bytes go into
// a temporary file that is deleted when closed. They are the signed program
// only, nothing secret.
LONG winVerifyTrust(std::span<const unsigned char> pe)
{
    wchar_t folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
    // With 0 as its number, GetTempFileNameW picks an unused name and creates the file. It
    // therefore already exists when it is opened below, and has to be deleted by name if that
    // fails.
    if (!GetTempPathW(MAX_PATH + 1, folder) || !GetTempFileNameW(folder, L"sqv", 0, name))
        return HRESULT_FROM_WIN32(GetLastError());
    // From here on, closing the handle deletes the file, so the later ways out only need
    // CloseHandle. The handle must stay open until the trust check has ended.
    HANDLE file =
        CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const LONG status = HRESULT_FROM_WIN32(GetLastError());
        DeleteFileW(name);
        return status;
    }
    DWORD written = 0;
    // Writing leaves the file pointer at the end, so it is moved back to the start before the
    // handle is passed on.
    if (!WriteFile(file, pe.data(), DWORD(pe.size()), &written, nullptr) || written != pe.size() ||
        SetFilePointer(file, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
        const LONG status = HRESULT_FROM_WIN32(GetLastError());
        CloseHandle(file);
        return status;
    }
    WINTRUST_FILE_INFO info{};
    info.cbStruct = sizeof info;
    info.pcwszFilePath = name;
    info.hFile = file;
    WINTRUST_DATA data{};
    data.cbStruct = sizeof data;
    data.dwUIChoice = WTD_UI_NONE;
    data.fdwRevocationChecks = WTD_REVOKE_NONE;
    data.dwUnionChoice = WTD_CHOICE_FILE;
    data.pFile = &info;
    // Verifying this way leaves state behind in data. The second call, with WTD_STATEACTION_CLOSE
    // and the same structure, frees it; the answer is the status of the first call.
    data.dwStateAction = WTD_STATEACTION_VERIFY;
    data.dwProvFlags = WTD_CACHE_ONLY_URL_RETRIEVAL | WTD_REVOCATION_CHECK_NONE;
    GUID action = WINTRUST_ACTION_GENERIC_VERIFY_V2;
    // INVALID_HANDLE_VALUE as the window tells WinVerifyTrust that no user is there to ask.
    const LONG status = WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    data.dwStateAction = WTD_STATEACTION_CLOSE;
    WinVerifyTrust(static_cast<HWND>(INVALID_HANDLE_VALUE), &action, &data);
    CloseHandle(file);
    return status;
}

std::string readPfx(const std::wstring &path, Bytes &out)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Fetched at once, before utf8() and the string building can change the last error.
        const DWORD error = GetLastError();
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
            return "证书文件打不开：找不到「" + utf8(path) + "」";
        if (error == ERROR_ACCESS_DENIED)
            return "证书文件打不开：没有读取「" + utf8(path) + "」的权限";
        return "证书文件打不开：「" + utf8(path) + "」（错误码 " + errorCode(error) + "）";
    }
    LARGE_INTEGER size{};
    // A .pfx holds a few certificates and a key: kilobytes, not megabytes.
    constexpr LONGLONG kMostPfx = 1 << 20;
    std::string why;
    // The size is checked before memory is reserved, so choosing a huge file by mistake costs
    // nothing. Exactly 1048576 bytes still pass, and the limit also keeps the length within the
    // DWORD that ReadFile takes.
    if (!GetFileSizeEx(file, &size) || size.QuadPart > kMostPfx) {
        why = "证书文件打不开：「" + utf8(path) + "」不是 .pfx（PKCS#12）证书文件";
    } else {
        out.resize(std::size_t(size.QuadPart));
        DWORD got = 0;
        // A read can succeed and still deliver fewer bytes than asked for, so the count is
        // compared as well.
        if (!ReadFile(file, out.data(), DWORD(out.size()), &got, nullptr) || got != out.size())
            why = "证书文件打不开：读取「" + utf8(path) + "」时出错";
    }
    // Reached after success and failure alike, so the handle is closed in both cases.
    CloseHandle(file);
    return why;
}

// The size counts the terminating null, hence the cut at the end. A failure gives an empty string,
// which equals no object identifier, so the caller's comparison fails too.
std::string contentTypeOf(HCRYPTMSG msg, DWORD param)
{
    DWORD size = 0;
    if (!CryptMsgGetParam(msg, param, 0, nullptr, &size))
        return {};
    std::string out(size, '\0');
    if (!CryptMsgGetParam(msg, param, 0, out.data(), &size))
        return {};
    out.resize(std::strlen(out.c_str()));
    return out;
}

// For structured parameters such as the signer information, the bytes hold a structure whose
// pointers lead into the same buffer. The caller must not resize or drop that buffer while using
// the structure.
bool messageParam(HCRYPTMSG msg, DWORD param, Bytes &out)
{
    DWORD size = 0;
    if (!CryptMsgGetParam(msg, param, 0, nullptr, &size))
        return false;
    out.resize(size);
    if (!CryptMsgGetParam(msg, param, 0, out.data(), &size))
        return false;
    out.resize(size);
    return true;
}

// Gives a pointer into the caller's own array, or null if the attribute is absent.
const CRYPT_ATTRIBUTE *findAttribute(const CRYPT_ATTRIBUTES &attributes, std::string_view oid)
{
    for (DWORD i = 0; i < attributes.cAttr; ++i)
        if (oid == attributes.rgAttr[i].pszObjId)
            return &attributes.rgAttr[i];
    return nullptr;
}

std::span<const unsigned char> blobOf(const CRYPT_DATA_BLOB &b)
{
    return {b.pbData, b.cbData};
}

// The signature's own checks, on a decoded message: an empty string, or why
// it fails.
std::string checkMessage(HCRYPTMSG msg, std::span<const unsigned char> file, const PeImage &image,
                         VerifyResult &result)
{
    // The checks follow the signature from the outside in: the file against the hash in the
    // content, the content against the digest in the signed attributes, and the attributes against
    // the signer's public key. Each link counts only together with the others, since the key signs
    // the attributes alone and neither the content nor the file directly.
    DWORD type = 0, size = sizeof type, signers = 0;
    if (!CryptMsgGetParam(msg, CMSG_TYPE_PARAM, 0, &type, &size) || type != CMSG_SIGNED ||
        contentTypeOf(msg, CMSG_INNER_CONTENT_TYPE_PARAM) != SPC_INDIRECT_DATA_OBJID)
        return "签名数据不是 Authenticode 签名";
    // Set again because each call overwrites size with the number of bytes it returned.
    size = sizeof signers;
    if (!CryptMsgGetParam(msg, CMSG_SIGNER_COUNT_PARAM, 0, &signers, &size) || signers == 0)
        return "签名数据里没有签名人";
    if (signers > 1)
        return "这个程序带有不止一个签名";

    Bytes content;
    if (!messageParam(msg, CMSG_CONTENT_PARAM, content))
        return "签名数据已损坏：读不出签名的内容";
    // Both are views into content, which therefore stays unchanged until the end.
    const auto octets = contentOctets(content);
    const auto signedHash = peImageHash(content);
    if (!octets || !signedHash)
        return "签名数据已损坏：签名的内容不是 Windows 程序的 SHA-256 哈希值";
    Sha256 fileHash{};
    // Hashes up to the certificate table, since the table was added after the hash was made. For a
    // file from signPe() that includes the zero bytes that pad the program.
    if (!authenticodeHash(file, image, image.certTableAt, fileHash))
        return "算不出程序文件的哈希值";
    if (!std::ranges::equal(fileHash, *signedHash))
        return "程序文件在签名之后被改动过：文件的哈希值与签名里的不符";

    Bytes signerBytes;
    if (!messageParam(msg, CMSG_SIGNER_INFO_PARAM, signerBytes))
        return "签名数据已损坏：读不出签名人的信息";
    // The structure lives inside signerBytes, and so do the attributes found through it.
    const auto *signer = reinterpret_cast<const CMSG_SIGNER_INFO *>(signerBytes.data());
    if (std::string_view(signer->HashAlgorithm.pszObjId) != szOID_NIST_sha256)
        return "这个签名用的不是 SHA-256 哈希算法";
    // A nested signature sits in an unauthenticated attribute, so the signer count above still
    // says 1 and it has to be looked for separately.
    if (findAttribute(signer->UnauthAttrs, kNestedSignatureOid))
        return "这个程序带有不止一个签名";
    // The signed attributes must name this content and carry its digest.
    const CRYPT_ATTRIBUTE *named = findAttribute(signer->AuthAttrs, szOID_RSA_contentType);
    const CRYPT_ATTRIBUTE *digest = findAttribute(signer->AuthAttrs, szOID_RSA_messageDigest);
    // Each of the two attributes must have exactly one value; with more it would be unclear which
    // one counts.
    if (!named || named->cValue != 1 || !digest || digest->cValue != 1 ||
        !std::ranges::equal(blobOf(named->rgValue[0]), std::span(kIndirectDataOid)))
        return "签名数据已损坏：签名的属性不全";
    // The attribute's value is itself a DER octet string, so it is unwrapped before its bytes are
    // compared with the digest.
    auto signedDigest = decode<CRYPT_DATA_BLOB>(X509_OCTET_STRING, blobOf(digest->rgValue[0]));
    Sha256 contentHash{};
    const std::span<const unsigned char> contentParts[] = {*octets};
    if (!signedDigest || !sha256(contentParts, contentHash) ||
        !std::ranges::equal(blobOf(*signedDigest), contentHash))
        return "签名数据已损坏：签名的内容与签名属性里的摘要不符";

    Bytes certInfoBytes;
    if (!messageParam(msg, CMSG_SIGNER_CERT_INFO_PARAM, certInfoBytes))
        return "签名数据已损坏：读不出签名人证书的编号";
    // Opened on the message, this store holds the certificates that travel inside the signature.
    // The signer's is found by the issuer and serial number in certInfoBytes.
    HCERTSTORE store = CertOpenStore(CERT_STORE_PROV_MSG, kEncoding, 0, 0, msg);
    PCCERT_CONTEXT cert =
        store ? CertGetSubjectCertificateFromStore(
                    store, kEncoding, reinterpret_cast<PCERT_INFO>(certInfoBytes.data()))
              : nullptr;
    std::string why;
    if (!cert) {
        why = "签名里没有签名人的证书";
    } else {
        // Checks the signature on the signed attributes against this certificate's public key. It
        // says nothing about whether the certificate is trusted; that is left to winVerifyTrust().
        CMSG_CTRL_VERIFY_SIGNATURE_EX_PARA para{};
        para.cbSize = sizeof para;
        para.dwSignerIndex = 0;
        para.dwSignerType = CMSG_VERIFY_SIGNER_CERT;
        para.pvSigner = const_cast<CERT_CONTEXT *>(cert);
        if (!CryptMsgControl(msg, 0, CMSG_CTRL_VERIFY_SIGNATURE_EX, &para))
            why = "签名校验失败：签名与签名人证书的公钥对不上（错误码 " +
                  errorCode(GetLastError()) + "）";
        // Filled in even when the signature check fails, so a caller can still show whose
        // certificate it was.
        result.signer = subjectName(cert);
        result.expires = lastDay(cert);
        CertFreeCertificateContext(cert);
    }
    if (store)
        CertCloseStore(store, 0);
    return why;
}

} // namespace

// The ok field rests on the checks made here and in checkMessage(). Trust in the issuer is kept
// apart, so a file signed with a test certificate can be ok while trust reports an unknown root.
// Files refused before decoding never reach the trust check, and their trust fields stay as
// VerifyResult sets them up.
VerifyResult verifyPeSignature(std::span<const unsigned char> pe)
{
    VerifyResult result;
    PeImage image;
    if (std::string why = readPeImage(pe, image); !why.empty()) {
        result.error = why;
        return result;
    }
    if (image.certTableSize == 0) {
        result.error = "这个程序没有签名";
        return result;
    }
    // The table has to be the last thing in the file. The hash stops where the table starts, so
    // bytes behind the table would be covered by nothing.
    if (std::size_t(image.certTableAt) + image.certTableSize != pe.size()) {
        result.error = "这个程序的证书表之后还有别的数据";
        return result;
    }
    // One WIN_CERTIFICATE: length, revision, type, then the PKCS#7 blob,
    // padded to 8 bytes.
    const auto table = pe.subspan(image.certTableAt, image.certTableSize);
    // A table under 8 bytes gives length 0, which the next test refuses before it looks at bytes 4
    // to 7.
    const std::uint32_t length = table.size() >= 8 ? readLe32(table, 0) : 0;
    if (length < 8 || length > table.size() || table[4] != (kRevision2 & 0xff) ||
        table[5] != (kRevision2 >> 8) || table[6] != kPkcsSignedData || table[7] != 0) {
        result.error = "这个程序的证书表已损坏，或不是 Authenticode 签名";
        return result;
    }
    // Entries are padded to 8 bytes: a length of 1501 occupies 1504. If the table is larger than
    // that, another entry follows.
    if ((std::size_t(length) + 7) / 8 * 8 < table.size()) {
        result.error = "这个程序带有不止一个签名";
        return result;
    }
    const auto blob = table.subspan(8, length - 8);
    // The entry's length may include padding, so the DER element's own size decides how many bytes
    // go to the decoder.
    const auto outer = der::read(blob);
    HCRYPTMSG msg = outer ? CryptMsgOpenToDecode(kEncoding, 0, 0, 0, nullptr, nullptr) : nullptr;
    // TRUE marks these bytes as the last ones, so the message is complete and its parameters can
    // be read.
    if (!msg || !CryptMsgUpdate(msg, blob.data(), DWORD(outer->size), TRUE)) {
        result.error = "签名数据已损坏";
    } else {
        result.error = checkMessage(msg, pe, image, result);
        result.ok = result.error.empty();
    }
    if (msg)
        CryptMsgClose(msg);
    // Runs even when the checks above failed, so the caller sees Windows' opinion in that case
    // too. It never changes ok.
    result.trustStatus = winVerifyTrust(pe);
    result.trust = trustText(result.trustStatus);
    return result;
}

// Works on a copy and returns at the first problem with error set. The program's bytes are placed
// in the result only at the very end, so a caller cannot pick up a half-signed file.
SignResult signPe(std::span<const unsigned char> pe, const std::wstring &pfxPath,
                  std::wstring_view password)
{
    SignResult result;
    PeImage image;
    if (std::string why = readPeImage(pe, image); !why.empty()) {
        result.error = why;
        return result;
    }
    // Signing comes after stamping, on the stock program's copy: a signature
    // already there means this is not that copy.
    if (image.certTableSize != 0 || image.certTableAt != 0) {
        result.error =
            "这个程序已经签过名了：只能给刚盖过印、还没有签名的程序签名，请重新盖印后再签";
        return result;
    }
    Bytes pfx;
    if (std::string why = readPfx(pfxPath, pfx); !why.empty()) {
        result.error = why;
        return result;
    }
    // Its destructor runs on each return below and removes the imported key. It must live until
    // the message is encoded, because the certificate and chain data come from it.
    CodeSigningKey key;
    std::string why = key.open(pfx, password);
    // The file's bytes hold the private key, and open() has finished with them. They are wiped
    // before the result is looked at, so a failed import wipes them too.
    SecureZeroMemory(pfx.data(), pfx.size());
    if (!why.empty()) {
        result.error = why;
        return result;
    }

    // The certificate table starts on an 8-byte boundary; the padding is
    // hashed with the rest of the file.
    Bytes out(pe.begin(), pe.end());
    // A program of 1001 bytes grows to 1008. Bytes are added only at the end, so the offsets in
    // image still hold.
    out.resize((out.size() + 7) / 8 * 8, 0);
    Sha256 fileHash{}, contentHash{}, attributesHash{};
    Bytes content, messageDigest, opusInfo, attributes, signerInfo, signature;
    SPC_SP_OPUS_INFO opus{};
    // Nothing is changed in the program afterwards except the checksum and the security entry,
    // which this hash leaves out.
    bool ok = authenticodeHash(out, image, out.size(), fileHash);
    if (ok)
        content = indirectData(fileHash);
    // This view points into content, which must not change from here on: the digest and the final
    // message have to carry the same bytes.
    const auto octets = ok ? contentOctets(content) : std::nullopt;
    const std::span<const unsigned char> contentParts[] = {
        octets.value_or(std::span<const unsigned char>{})};
    // Each step runs only if the ones before it succeeded, so a single test of ok further down
    // covers the whole chain.
    ok = ok && octets && sha256(contentParts, contentHash);
    const CRYPT_DATA_BLOB contentHashBlob{DWORD(contentHash.size()), contentHash.data()};
    ok = ok && encode(X509_OCTET_STRING, &contentHashBlob, messageDigest) &&
         encode(SPC_SP_OPUS_INFO_STRUCT, &opus, opusInfo);

    // These blobs hold pointers and sizes taken at this moment, so they are set up only after
    // opusInfo and messageDigest have their final contents.
    CRYPT_ATTR_BLOB typeValue{sizeof kIndirectDataOid, const_cast<BYTE *>(kIndirectDataOid)};
    CRYPT_ATTR_BLOB statementValue{sizeof kIndividualStatement,
                                   const_cast<BYTE *>(kIndividualStatement)};
    CRYPT_ATTR_BLOB opusValue{DWORD(opusInfo.size()), opusInfo.data()};
    CRYPT_ATTR_BLOB digestValue{DWORD(messageDigest.size()), messageDigest.data()};
    // The array's order does not matter, as the encoder sorts the set. checkMessage() later looks
    // for two of these attributes: the content type and the message digest.
    CRYPT_ATTRIBUTE attribute[] = {
        {const_cast<LPSTR>(szOID_RSA_contentType), 1, &typeValue},
        {const_cast<LPSTR>(SPC_STATEMENT_TYPE_OBJID), 1, &statementValue},
        {const_cast<LPSTR>(SPC_SP_OPUS_INFO_OBJID), 1, &opusValue},
        {const_cast<LPSTR>(szOID_RSA_messageDigest), 1, &digestValue},
    };
    CRYPT_ATTRIBUTES signedAttributes{DWORD(std::size(attribute)), attribute};
    // The signature covers the attributes as a SET OF, DER-sorted.
    ok = ok && encode(PKCS_ATTRIBUTES, &signedAttributes, attributes);
    const std::span<const unsigned char> attributeParts[] = {attributes};
    ok = ok && sha256(attributeParts, attributesHash);
    if (!ok) {
        result.error =
            "签名没有做成：编码签名数据时出错（错误码 " + errorCode(GetLastError()) + "）";
        return result;
    }
    // Signs the digest of the encoded attributes. File and content are covered through the
    // messageDigest attribute among them.
    if (why = key.sign(attributesHash, signature); !why.empty()) {
        result.error = why;
        return result;
    }

    PCCERT_CONTEXT cert = key.certificate();
    CMSG_SIGNER_INFO signer{};
    signer.dwVersion = CMSG_SIGNER_INFO_V1;
    // Issuer and serial number tell a verifier which of the enclosed certificates belongs to the
    // signer. Both point into the certificate that key holds.
    signer.Issuer = cert->pCertInfo->Issuer;
    signer.SerialNumber = cert->pCertInfo->SerialNumber;
    signer.HashAlgorithm.pszObjId = const_cast<LPSTR>(szOID_NIST_sha256);
    signer.HashAlgorithm.Parameters = {sizeof kDerNull, const_cast<BYTE *>(kDerNull)};
    signer.HashEncryptionAlgorithm.pszObjId = const_cast<LPSTR>(szOID_RSA_RSA);
    signer.HashEncryptionAlgorithm.Parameters = {sizeof kDerNull, const_cast<BYTE *>(kDerNull)};
    signer.EncryptedHash = {DWORD(signature.size()), signature.data()};
    // Must be the very attributes that were hashed above. They are encoded again here, and a
    // difference would make the signature fail.
    signer.AuthAttrs = signedAttributes;
    if (!encode(PKCS7_SIGNER_INFO, &signer, signerInfo)) {
        result.error =
            "签名没有做成：编码签名人信息时出错（错误码 " + errorCode(GetLastError()) + "）";
        return result;
    }

    // SignedData: version 1, SHA-256, the content, the certificates (the
    // signer's first), the one signer.
    Bytes certificates;
    const auto addCertificate = [&](std::span<const unsigned char> c) {
        certificates.insert(certificates.end(), c.begin(), c.end());
    };
    addCertificate({cert->pbCertEncoded, cert->cbCertEncoded});
    for (std::span<const unsigned char> c : key.chain())
        addCertificate(c);
    // The message is built from the inside out. Each element copies its parts, so the pieces can
    // be dropped afterwards.
    const Bytes algorithms = der::element(der::kSet, {kSha256AlgorithmId});
    const Bytes contentInfo =
        der::element(der::kSequence, {kIndirectDataOid, der::element(der::kContext0, {content})});
    const Bytes signedData =
        der::element(der::kSequence, {kVersion1, algorithms, contentInfo,
                                      der::element(der::kContext0, {certificates}),
                                      der::element(der::kSet, {signerInfo})});
    const Bytes pkcs7 =
        der::element(der::kSequence, {kSignedDataOid, der::element(der::kContext0, {signedData})});

    // WIN_CERTIFICATE, its length counting the padding to 8 bytes.
    const std::size_t tableAt = out.size();
    // 8 bytes of header and 1500 of PKCS#7 make 1508, rounded up to 1512, which leaves 4 zero
    // bytes at the end.
    const std::size_t tableSize = (8 + pkcs7.size() + 7) / 8 * 8;
    // Offset, size and length are stored in 32-bit fields, so the finished file must fit into
    // them.
    if (tableAt + tableSize > 0xffffffffu) {
        result.error = "签名没有做成：程序文件太大";
        return result;
    }
    // The new bytes start as zero, which already gives the padding and the high byte of the
    // certificate type their values.
    out.resize(tableAt + tableSize, 0);
    writeLe32(out, tableAt, std::uint32_t(tableSize));
    out[tableAt + 4] = kRevision2 & 0xff;
    out[tableAt + 5] = kRevision2 >> 8;
    out[tableAt + 6] = kPkcsSignedData;
    std::copy(pkcs7.begin(), pkcs7.end(), out.begin() + std::ptrdiff_t(tableAt + 8));
    // The security entry takes a file offset, not a memory address. It may be written after
    // hashing because the hash skips it.
    writeLe32(out, image.securityEntryAt, std::uint32_t(tableAt));
    writeLe32(out, image.securityEntryAt + 4, std::uint32_t(tableSize));
    writeLe32(out, image.checksumAt, 0);
    // The checksum covers the whole finished file, so it comes after the table and the security
    // entry are in place. The field itself is outside the Authenticode hash, and writing it leaves
    // the signature valid.
    DWORD headerSum = 0, checkSum = 0;
    if (!CheckSumMappedFile(out.data(), DWORD(out.size()), &headerSum, &checkSum)) {
        result.error = "签名没有做成：算不出程序文件的校验和";
        return result;
    }
    writeLe32(out, image.checksumAt, checkSum);

    result.signer = subjectName(cert);
    result.expires = lastDay(cert);
    // Nothing leaves here that has not been checked as the candidate's
    // Windows will check it.
    const VerifyResult check = verifyPeSignature(out);
    // Only the signature's own checks stop the release. A missing trust in the issuer is passed on
    // as text, so signing with a test certificate still works.
    if (!check.ok) {
        result.error = "签名后的自检没有通过：" + check.error;
        return result;
    }
    // The only place that fills in the bytes; signer and expires may already be set when the
    // self-check fails.
    result.bytes = std::move(out);
    result.trust = check.trust;
    result.note = "签名没有时间戳（时间戳要联网取得）：证书 " + result.expires +
                  " 到期以后，Windows 就不再认可这个签名，届时请用新的证书重新发布";
    return result;
}

} // namespace signing
