/*
 * Imports a PKCS#12 blob, finds the certificate whose private key came with it, and signs SHA-256
 * digests with that key. open() hands the store's certificates one by one to takeKey() until one
 * matches, then tests key type, permitted uses and dates. takeKey() leaves the key in either the
 * CNG or the CSP member, and sign() chooses its path by which one is set. sign() and chain() need
 * an open() that returned an empty string. release() drops the handles, the store and the key
 * container, both at the start of open() and in the destructor.
 */
#include "tools/signing/CodeSigningKey.h"

#include "tools/signing/CertText.h"

#include <algorithm>
#include <cstring>

namespace signing {

namespace {

// The first call asks for the size, the second fills the buffer. Flags of 0 make Windows consider
// both the certificate's extension and the usage property attached to it. An empty list has two
// meanings, told apart by the last error: CRYPT_E_NOT_FOUND means no restriction, anything else
// means no valid use. So no other API call may come between the second call and GetLastError().
bool allowsCodeSigning(PCCERT_CONTEXT cert)
{
    DWORD size = 0;
    if (!CertGetEnhancedKeyUsage(cert, 0, nullptr, &size))
        return false;
    std::vector<unsigned char> buffer(size);
    auto *usage = reinterpret_cast<PCERT_ENHKEY_USAGE>(buffer.data());
    if (!CertGetEnhancedKeyUsage(cert, 0, usage, &size))
        return false;
    // No extended key usage at all is good for every use, as Windows has it.
    if (usage->cUsageIdentifier == 0)
        return GetLastError() == DWORD(CRYPT_E_NOT_FOUND);
    return std::any_of(
        usage->rgpszUsageIdentifier, usage->rgpszUsageIdentifier + usage->cUsageIdentifier,
        [](LPSTR oid) { return std::string_view(oid) == szOID_PKIX_KP_CODE_SIGNING; });
}

bool allowsDigitalSignature(PCCERT_CONTEXT cert)
{
    BYTE usage[2] = {};
    if (!CertGetIntendedKeyUsage(X509_ASN_ENCODING, cert->pCertInfo, usage, sizeof usage))
        return true; // no key usage extension: not restricted
    return (usage[0] & CERT_DIGITAL_SIGNATURE_KEY_USAGE) != 0;
}

// Compares the public half of the key itself with the one in the certificate, because a key handle
// attached to a certificate does not prove that the two belong together. The exported structure
// points into its own buffer, which must live until the comparison is done.
bool publicKeyMatches(HCRYPTPROV_OR_NCRYPT_KEY_HANDLE key, DWORD keySpec, PCCERT_CONTEXT cert)
{
    DWORD size = 0;
    if (!CryptExportPublicKeyInfo(key, keySpec, X509_ASN_ENCODING, nullptr, &size))
        return false;
    std::vector<unsigned char> buffer(size);
    auto *info = reinterpret_cast<PCERT_PUBLIC_KEY_INFO>(buffer.data());
    return CryptExportPublicKeyInfo(key, keySpec, X509_ASN_ENCODING, info, &size) &&
           CertComparePublicKeyInfo(X509_ASN_ENCODING, info,
                                    &cert->pCertInfo->SubjectPublicKeyInfo);
}

std::string providerText(HCRYPTPROV csp, DWORD param)
{
    DWORD size = 0;
    if (!CryptGetProvParam(csp, param, nullptr, &size, 0) || size == 0)
        return {};
    std::string text(size, '\0');
    if (!CryptGetProvParam(csp, param, reinterpret_cast<BYTE *>(text.data()), &size, 0))
        return {};
    // The reported size counts the terminating null, so the string is cut at it.
    text.resize(std::strlen(text.c_str()));
    return text;
}

} // namespace

CodeSigningKey::~CodeSigningKey()
{
    release();
}

// The order matters: handles owned here go first, then the certificate reference, then the store,
// and the key container is deleted last, when nothing here uses it any more. Members are zeroed
// and the container name is cleared, so a second call does nothing.
void CodeSigningKey::release()
{
    if (m_ownsCsp && m_csp)
        CryptReleaseContext(m_csp, 0);
    if (m_ownsCng && m_cng)
        NCryptFreeObject(m_cng);
    m_csp = 0;
    m_cng = 0;
    if (m_cert)
        CertFreeCertificateContext(m_cert);
    m_cert = nullptr;
    // Closing the store frees its certificates and, with them, the key
    // handles the import left on them.
    if (m_store)
        CertCloseStore(m_store, CERT_CLOSE_STORE_FORCE_FLAG);
    m_store = nullptr;
    if (!m_container.empty()) {
        HCRYPTPROV gone = 0;
        // With CRYPT_DELETEKEYSET the call deletes the container and returns no usable handle, so
        // there is nothing to release in gone.
        CryptAcquireContextA(&gone, m_container.c_str(), m_provider.c_str(), m_providerType,
                             CRYPT_DELETEKEYSET | m_containerFlags);
        m_container.clear();
    }
}

// Has three outcomes. An empty string with matches false means this certificate has no fitting key
// and the caller may try the next one. An empty string with matches true means the key is now in
// the members. A text means the key fits but cannot sign with SHA-256, and the search ends.
std::string CodeSigningKey::takeKey(PCCERT_CONTEXT cert, bool &matches)
{
    matches = false;
    HCRYPTPROV_OR_NCRYPT_KEY_HANDLE key = 0;
    DWORD keyKind = 0;
    BOOL callerFrees = FALSE;
    if (!CryptAcquireCertificatePrivateKey(
            cert, CRYPT_ACQUIRE_ALLOW_NCRYPT_KEY_FLAG | CRYPT_ACQUIRE_SILENT_FLAG, nullptr, &key,
            &keyKind, &callerFrees)) {
        // A key that the import left as a handle on the certificate
        // (PKCS12_NO_PERSIST_KEY) rather than as a container's name: Wine
        // does not acquire it from there.
        CERT_KEY_CONTEXT context{};
        DWORD size = sizeof context;
        if (!CertGetCertificateContextProperty(cert, CERT_KEY_CONTEXT_PROP_ID, &context, &size))
            return {};
        // This handle is borrowed from the certificate context, so callerFrees is false and the
        // handle is valid only while that context lives.
        key = context.hCryptProv;
        keyKind = context.dwKeySpec;
        callerFrees = FALSE;
    }
    if (!publicKeyMatches(key, keyKind, cert)) {
        // A key that does not fit is dropped here, with the call that suits its kind, since no
        // member has taken it over yet.
        if (callerFrees)
            keyKind == CERT_NCRYPT_KEY_SPEC ? void(NCryptFreeObject(key))
                                            : void(CryptReleaseContext(key, 0));
        return {};
    }
    matches = true;
    if (keyKind == CERT_NCRYPT_KEY_SPEC) {
        m_cng = key;
        m_ownsCng = callerFrees;
        m_keySpec = keyKind;
        return {};
    }
    m_csp = key;
    m_ownsCsp = callerFrees;
    m_keySpec = keyKind;
    // The names are read from the handle of the import, before it may be swapped for the AES
    // provider below, because release() must delete the container through the provider that made
    // it.
    m_container = providerText(key, PP_CONTAINER);
    m_provider = providerText(key, PP_NAME);
    DWORD type = 0, size = sizeof type, keyset = 0;
    CryptGetProvParam(key, PP_PROVTYPE, reinterpret_cast<BYTE *>(&type), &size, 0);
    size = sizeof keyset;
    // Only the machine-keyset bit is kept. A container in the machine's key set is not found
    // without it, neither when reopening nor when deleting.
    if (CryptGetProvParam(key, PP_KEYSET_TYPE, reinterpret_cast<BYTE *>(&keyset), &size, 0))
        m_containerFlags = keyset & CRYPT_MACHINE_KEYSET;
    m_providerType = type;
    // The base and enhanced RSA providers make no SHA-256 hashes; the AES one
    // opens the same container.
    HCRYPTHASH probe = 0;
    // The hash object is only a probe: if it can be created, the present handle is good enough and
    // is kept.
    if (CryptCreateHash(key, CALG_SHA_256, 0, 0, &probe)) {
        CryptDestroyHash(probe);
        return {};
    }
    HCRYPTPROV aes = 0;
    if (m_container.empty() ||
        !CryptAcquireContextA(&aes, m_container.c_str(), MS_ENH_RSA_AES_PROV_A, PROV_RSA_AES,
                              CRYPT_SILENT | m_containerFlags))
        return "证书的私钥所在的加密服务程序不支持 SHA-256 签名（错误码 " +
               errorCode(GetLastError()) + "）";
    // The new handle is opened before the old one is let go. From here on the handle is owned,
    // even if the first one was borrowed. m_provider and m_providerType still name the first
    // provider.
    if (m_ownsCsp)
        CryptReleaseContext(m_csp, 0);
    m_csp = aes;
    m_ownsCsp = true;
    return {};
}

// Starts from a clean object each time. After a failure the store and a matching key may stay in
// the members until the next open() or the destructor, so only an empty return value means that
// the key may be used.
std::string CodeSigningKey::open(std::span<const unsigned char> pfx, std::wstring_view password)
{
    release();
    CRYPT_DATA_BLOB blob{DWORD(pfx.size()), const_cast<BYTE *>(pfx.data())};
    // The blob's length is a 32-bit DWORD, so the size test stands first and a shortened length
    // never reaches PFXIsPFXBlob.
    if (pfx.size() > 0xffffffffu || !PFXIsPFXBlob(&blob))
        return "证书文件打不开：这不是 .pfx（PKCS#12）证书文件";
    // The one copy of the password that this code makes: null-terminated
    // for the import, wiped right after it.
    // Reserved first, so that no growing leaves an unwiped copy behind.
    std::vector<wchar_t> secret;
    secret.reserve(password.size() + 1);
    secret.assign(password.begin(), password.end());
    secret.push_back(L'\0');
    // Clears any older error, so that a 0 read after the import really means that the import set
    // none. The value is fetched before the wipe and any other call can change it.
    SetLastError(0);
    m_store = PFXImportCertStore(&blob, secret.data(), PKCS12_NO_PERSIST_KEY);
    const DWORD importError = GetLastError();
    SecureZeroMemory(secret.data(), secret.size() * sizeof(wchar_t));
    if (!m_store) {
        // Windows says ERROR_INVALID_PASSWORD; Wine sets no error at all.
        if (importError == ERROR_INVALID_PASSWORD || importError == 0)
            return "密码不对：证书文件的密码与输入的不符";
        return "证书文件打不开（错误码 " + errorCode(importError) + "）";
    }

    std::string why;
    // Each enumeration call frees the context passed to it. Leaving the loop early therefore has
    // to free c by hand, while running to the end leaves nothing to free.
    for (PCCERT_CONTEXT c = nullptr; (c = CertEnumCertificatesInStore(m_store, c));) {
        bool matches = false;
        why = takeKey(c, matches);
        if (!why.empty()) {
            CertFreeCertificateContext(c);
            return why;
        }
        if (matches) {
            // m_cert gets a reference of its own, which release() gives back separately from the
            // loop's.
            m_cert = CertDuplicateCertificateContext(c);
            CertFreeCertificateContext(c);
            break;
        }
    }
    if (!m_cert)
        return "证书里没有私钥：这个 .pfx 文件只有证书，没有与之相配的私钥，不能用来签名";
    // These tests run on the matching certificate only. The key type comes first, since sign()
    // knows only RSA padding and the signer information names RSA.
    if (std::string_view(m_cert->pCertInfo->SubjectPublicKeyInfo.Algorithm.pszObjId) !=
        szOID_RSA_RSA)
        return "证书的密钥不是 RSA 密钥：本工具只能用 RSA 证书签名";
    if (!allowsCodeSigning(m_cert))
        return "证书不能用于代码签名（没有代码签名用途）：请使用专门的代码签名证书";
    if (!allowsDigitalSignature(m_cert))
        return "证书不能用于代码签名（密钥用途里没有数字签名）：请使用专门的代码签名证书";
    // A null time means now. The result is negative before the start of validity, positive after
    // its end and 0 in between.
    const LONG time = CertVerifyTimeValidity(nullptr, m_cert->pCertInfo);
    if (time > 0)
        return "证书已过期（有效期到 " + lastDay(m_cert) + "）：请换用有效期内的证书";
    if (time < 0)
        return "证书还没有生效：请检查本机的日期和时间，或等证书生效后再签名";
    return {};
}

// The spans point into certificates that the store holds and are not copies, so they end with the
// next open() or with this object. The signer's own certificate is left out by comparing issuer
// and serial number. Without a store the list is empty.
std::vector<std::span<const unsigned char>> CodeSigningKey::chain() const
{
    std::vector<std::span<const unsigned char>> out;
    for (PCCERT_CONTEXT c = nullptr; m_store && (c = CertEnumCertificatesInStore(m_store, c));)
        if (!CertCompareCertificate(X509_ASN_ENCODING, c->pCertInfo, m_cert->pCertInfo))
            out.emplace_back(c->pbCertEncoded, c->cbCertEncoded);
    return out;
}

std::string CodeSigningKey::sign(const Sha256 &digest, std::vector<unsigned char> &signature) const
{
    signature.clear();
    if (m_cng) {
        BCRYPT_PKCS1_PADDING_INFO padding{BCRYPT_SHA256_ALGORITHM};
        DWORD size = 0;
        // Called without an output buffer, this only reports the signature's length, 256 bytes for
        // a 2048-bit RSA key. The padding info names SHA-256 because PKCS#1 v1.5 embeds the hash
        // algorithm next to the digest.
        SECURITY_STATUS status =
            NCryptSignHash(m_cng, &padding, const_cast<PBYTE>(digest.data()), DWORD(digest.size()),
                           nullptr, 0, &size, BCRYPT_PAD_PKCS1);
        if (status == 0) {
            signature.resize(size);
            status = NCryptSignHash(m_cng, &padding, const_cast<PBYTE>(digest.data()),
                                    DWORD(digest.size()), signature.data(), size, &size,
                                    BCRYPT_PAD_PKCS1);
            signature.resize(size);
        }
        if (status != 0) {
            signature.clear();
            return "用证书的私钥签名没有成功（错误码 " + errorCode(DWORD(status)) + "）";
        }
        // CNG already gives the most significant byte first, so this path returns without the
        // reversal that the CSP path needs.
        return {};
    }
    HCRYPTHASH hash = 0;
    DWORD size = 0;
    // The finished digest is set as the hash object's value, so the CSP signs it as it is and does
    // not hash it again. The last call only asks for the length.
    bool ok = CryptCreateHash(m_csp, CALG_SHA_256, 0, 0, &hash) &&
              CryptSetHashParam(hash, HP_HASHVAL, digest.data(), 0) &&
              CryptSignHashW(hash, m_keySpec, nullptr, 0, nullptr, &size);
    if (ok) {
        signature.resize(size);
        ok = CryptSignHashW(hash, m_keySpec, nullptr, 0, signature.data(), &size);
        signature.resize(size);
    }
    // Saved before CryptDestroyHash, which may change the last error.
    const DWORD error = GetLastError();
    if (hash)
        CryptDestroyHash(hash);
    if (!ok) {
        signature.clear();
        return "用证书的私钥签名没有成功（错误码 " + errorCode(error) + "）";
    }
    // A CSP gives the signature least significant byte first.
    std::reverse(signature.begin(), signature.end());
    return {};
}

} // namespace signing
