// Form1 as designed: every control's place and size in twips, in tab order,
// and the window's client area. Form1.cpp builds the window from these.
#pragma once

#include "app/qt/Twips.h"

namespace app::form1layout {

using twips::Place;

inline constexpr int kClientWidth = 9090;
inline constexpr int kClientHeight = 5025;

inline constexpr Place kText1[4] = {
    {3480, 1320, 3615, 495}, // ID-card number
    {3480, 1920, 3615, 495}, // admission-ticket number
    {3480, 2520, 3615, 495}, // name
    {3480, 3120, 3615, 495}, // score
};
inline constexpr Place kLabel1 = {1560, 1320, 1815, 495};
inline constexpr Place kLabel2 = {1560, 1920, 1815, 495};
inline constexpr Place kLabel3 = {1560, 2520, 1815, 495};
inline constexpr Place kLabel4 = {1560, 3120, 1815, 495};
inline constexpr Place kCommand1 = {1680, 3960, 2295, 615};
inline constexpr Place kCommand2 = {5040, 3960, 2295, 615};
inline constexpr Place kCommand3 = {2760, 2880, 3255, 615};
inline constexpr Place kLabel5 = {720, 240, 7815, 975};
inline constexpr Place kLabel6 = {7200, 1320, 735, 375};
inline constexpr Place kLabel7 = {7200, 1920, 735, 375};
inline constexpr Place kLabel8 = {3240, 4680, 5775, 375};
inline constexpr Place kCommand4 = {8760, 1560, 375, 1575};

// Font sizes in points.
inline constexpr double kWindowFontPoints = 18.0;   // 宋体, every control without its own
inline constexpr double kHeadingFontPoints = 18.75; // 黑体 bold, Label5
inline constexpr double kAsteriskFontPoints = 18.0; // 黑体 bold, Label6 and Label7
inline constexpr double kCreditFontPoints = 14.25;  // 宋体, Label8
inline constexpr double kCommand4FontPoints = 12.0; // 宋体, Command4

} // namespace app::form1layout
