// Texts of a release that the console and the release window both say:
// sizes, a payload's state, durations, and joining Chinese with Latin
// words. UTF-8.
#pragma once

#include "roster/core/Payload.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace roster::release::texts {

// `a` and `b` run together, with a space where Chinese meets a Latin letter
// or digit ("没有 Windows 版程序", "没有网页版").
std::string joined(std::string_view a, std::string_view b);

// "1,234,567 字节（1.2 MiB）"
std::string sizeText(std::size_t bytes);

// "完好", "没有封存数据", …
std::string payloadStatusText(PayloadStatus status);

// A time as a person says it, to the second under a minute, then to ten
// seconds, then to the minute: "0.1 秒" (under a second, one decimal),
// "40 秒", "1 分 20 秒", "12 分钟", "2 小时 5 分钟".
std::string durationText(double seconds);

} // namespace roster::release::texts
