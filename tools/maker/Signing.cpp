#include "tools/maker/Signing.h"

namespace maker {

std::optional<roster::release::SignHook> signerFor(const std::string &, const std::wstring &)
{
    return std::nullopt;
}

} // namespace maker
