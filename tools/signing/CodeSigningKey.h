// The office's code-signing certificate and its private key, imported from
// a .pfx for one signature and gone again afterwards: the store is opened
// with PKCS12_NO_PERSIST_KEY, and when the system put the key into a CSP
// key container all the same (Wine's rsaenh does), that container is
// deleted when this object ends. The key is used through its CSP or CNG
// handle only; it is never exported.
#pragma once

#include "tools/signing/PeImage.h"

#include <windows.h>

#include <ncrypt.h>
#include <wincrypt.h>

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signing {

class CodeSigningKey
{
public:
    CodeSigningKey() = default;
    CodeSigningKey(const CodeSigningKey &) = delete;
    CodeSigningKey &operator=(const CodeSigningKey &) = delete;
    ~CodeSigningKey();

    // Imports `pfx` with `password` and takes the certificate whose private
    // key is in it; checks that it may sign code now. An empty string, or
    // why not (in Chinese).
    std::string open(std::span<const unsigned char> pfx, std::wstring_view password);

    PCCERT_CONTEXT certificate() const { return m_cert; }
    // The other certificates of the .pfx (its chain), to go with the signature.
    std::vector<std::span<const unsigned char>> chain() const;

    // The PKCS#1 v1.5 RSA signature of a SHA-256 digest, most significant
    // byte first; an empty string, or why not.
    std::string sign(const Sha256 &digest, std::vector<unsigned char> &signature) const;

private:
    std::string takeKey(PCCERT_CONTEXT cert, bool &matches);
    void release();

    HCERTSTORE m_store = nullptr;
    PCCERT_CONTEXT m_cert = nullptr;
    HCRYPTPROV m_csp = 0; // a CSP that can make SHA-256 hashes, with the key
    bool m_ownsCsp = false;
    DWORD m_keySpec = 0;
    NCRYPT_KEY_HANDLE m_cng = 0;
    bool m_ownsCng = false;
    // The CSP key container the import used, to delete at the end.
    std::string m_container, m_provider;
    DWORD m_providerType = 0, m_containerFlags = 0;
};

} // namespace signing
