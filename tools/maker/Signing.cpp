/*
 * Builds the hook that signs the release's program: a closure holding the certificate's path and a
 * shared password, which it passes with the program's bytes to signing::signPe on each call. What
 * comes back is moved into the release library's own result type, as either an error alone or the
 * signed bytes with notes.
 */
#include "tools/maker/Signing.h"

#include "roster/intake/Format.h"
#include "tools/maker/WinText.h"
#include "tools/signing/PeSigning.h"

#include <windows.h>

#include <memory>

namespace maker {

namespace {

// The password for as long as a release may need it, wiped after.
class Password
{
public:
    explicit Password(std::wstring text)
        : m_text(std::move(text))
    {}
    ~Password() { SecureZeroMemory(m_text.data(), m_text.size() * sizeof(wchar_t)); }
    Password(const Password &) = delete;
    Password &operator=(const Password &) = delete;
    std::wstring_view text() const { return m_text; }

private:
    std::wstring m_text;
};

} // namespace

roster::release::SignHook signerFor(const std::string &pfxPath, std::wstring password)
{
    // Password can't be copied, so copies of the closure share this one object through the
    // pointer.
    auto kept = std::make_shared<const Password>(std::move(password));
    // What moved out of `password` may leave its buffer behind.
    SecureZeroMemory(password.data(), password.size() * sizeof(wchar_t));
    const std::wstring pfx = wide(pfxPath);
    return [kept, pfx](std::span<const unsigned char> pe) {
        signing::SignResult s = signing::signPe(pe, pfx, kept->text());
        roster::release::SignResult result;
        result.error = std::move(s.error);
        // An empty error is the mark of success; a failure returns before any bytes or notes are
        // set.
        if (!result.error.empty())
            return result;
        result.bytes = std::move(s.bytes);
        result.notes.push_back(
            roster::fill("score-query.exe 已用「%1」的代码签名证书签名，签名经过核验", {s.signer}));
        if (!s.note.empty())
            result.notes.push_back(s.note);
        if (!s.trust.empty())
            result.notes.push_back(s.trust);
        return result;
    };
}

} // namespace maker
