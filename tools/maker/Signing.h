// Signing the stamped score-query.exe with the office's code-signing
// certificate (tools/signing), as the release's sign hook.
#pragma once

#include "tools/release/Release.h"

#include <string>

namespace maker {

// The hook that signs with the certificate at `pfxPath` (UTF-8) and its
// password. The hook keeps the only copy of the password this program
// makes, and wipes it when the last copy of the hook goes.
roster::release::SignHook signerFor(const std::string &pfxPath, std::wstring password);

} // namespace maker
