// The few texts only the web page has, and the length its number boxes
// take; everything else it shows comes from app/form (Texts.h, Layout.h),
// as the windows show it.
#pragma once

#include <string_view>

namespace web::texts {

// On the confirm button while the key derivation runs in the worker.
inline constexpr std::u16string_view kBusy = u"查询中…";
// The browser cannot run the engine at all (no WebAssembly, no workers, or
// too old for the page's Content-Security-Policy): said as soon as the page
// finds it, before anything is typed, as kOutOfMemory is for a refusal.
inline constexpr std::u16string_view kUnsupported =
    u"查询未能完成：此浏览器无法运行本查询页面，请换用其他浏览器后重试。";
// Scripts switched off.
inline constexpr std::u16string_view kNoScript =
    u"本页面需要运行脚本（JavaScript）才能查询，请在浏览器设置中允许后重新打开。";

} // namespace web::texts

namespace web {

// The most characters the ID-card and ticket boxes take: an ID has 18, a
// ticket 11, with room to spare. A paste is cut here rather than handed to
// the engine whole.
inline constexpr int kNumberBoxMaxLength = 32;

} // namespace web
