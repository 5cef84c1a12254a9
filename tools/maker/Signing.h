// Signing the stamped score-query.exe with the office's code-signing
// certificate, for the release's sign hook. This build of the window has
// no signer linked: signerFor() gives none, and the window refuses to make
// a release it was asked to sign rather than make it unsigned. The signing
// module (tools/signing) plugs in here.
#pragma once

#include "tools/release/Release.h"

#include <optional>
#include <string>

namespace maker {

// The hook that signs with the certificate at `pfxPath` (UTF-8) and its
// password; nothing when this build cannot sign.
std::optional<roster::release::SignHook> signerFor(const std::string &pfxPath,
                                                   const std::wstring &password);

} // namespace maker
