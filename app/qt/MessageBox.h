// The form's message boxes in Qt: the prompt with no icon, one button
// reading "确定" without the icon some styles give it, modal to the whole
// application, and the window manager asked for no minimise or maximise.
// Form1's boxes, and the damaged-program message shown before any window.
#pragma once

#include <QString>

#include <string_view>

class QWidget;

namespace app {

// Shows the box over `owner` (none: centred on the screen) and returns once
// it is closed. `objectName` tells tests which box it is.
void showMessage(QWidget *owner, std::u16string_view caption, std::u16string_view prompt,
                 const QString &objectName);

} // namespace app
