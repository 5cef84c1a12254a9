// Authenticode signing of a stamped score-query.exe with the office's
// code-signing certificate (a .pfx and its password), on Windows' own crypto
// only: crypt32 opens the .pfx and encodes the structures, the key signs
// through its CSP or CNG handle, bcrypt hashes. The signature is PKCS#7
// SignedData over an SpcIndirectDataContent that holds the file's
// Authenticode SHA-256 hash, in the PE's certificate table, the checksum
// brought up to date. No time stamp (that needs the network): the signature
// stops being valid when the certificate expires, and the result says so.
// Neither the key nor the password is written to disk, and the imported
// key is deleted again.
//
// verifyPeSignature checks the bytes themselves: one signature, whose hash
// is the file's and whose signature the signer certificate's key verifies.
// Whether the certificate chains to a trusted root is the candidate's
// Windows' business; WinVerifyTrust's answer is reported beside it (it
// reads a temporary copy of the bytes, deleted when closed).
// Windows tree only. Texts are UTF-8, in Chinese for the office.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace signing {

struct SignResult
{
    std::vector<unsigned char> bytes; // the signed file; empty on failure
    std::string error;                // empty on success, else why, for the office
    std::string signer;               // the certificate's subject (its common name)
    std::string expires;              // the certificate's last day, e.g. "2027年12月31日"
    // For the office's report: no time stamp, so the signature is valid only
    // until the certificate expires, on that date.
    std::string note;
    std::string trust; // what WinVerifyTrust said of the signed file (VerifyResult::trust)
};

// `pe` (an unsigned Windows program) signed with the certificate in the .pfx
// at `pfxPath`. The password is copied once for the import and wiped
// (SecureZeroMemory) right after it; the caller wipes its own copy.
SignResult signPe(std::span<const unsigned char> pe, const std::wstring &pfxPath,
                  std::wstring_view password);

struct VerifyResult
{
    bool ok = false;     // one signature, its hash the file's, its signature valid
    std::string error;   // why not, for the office
    std::string signer;  // subject of the signer certificate
    std::string expires; // its last day
    // What WinVerifyTrust says of the file (chain and trust included): a
    // line for the report, not part of `ok`. A certificate that does not
    // chain to a trusted root is reported here, not as a failure.
    std::string trust;
    long trustStatus = 0; // WinVerifyTrust's HRESULT, 0 when trusted
};

VerifyResult verifyPeSignature(std::span<const unsigned char> pe);

} // namespace signing
