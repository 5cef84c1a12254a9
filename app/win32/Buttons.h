// Push buttons that never become the default button. A window that is no
// dialog still gets the dialog manager's keys (IsDialogMessageW), and that
// makes a button it tabs onto the default one, which Enter then clicks. The
// form presses nothing on Enter or Esc: Space and the mouse click a button.
#pragma once

#include <windows.h>

namespace win32::buttons {

// Subclasses `button` so that it never reports itself as a push button to
// the dialog manager (WM_GETDLGCODE).
void neverDefault(HWND button);
// Also for an owner-drawn button: repaints when the mouse enters or leaves,
// since Windows draws no hot state for it.
void trackHot(HWND button);
bool isHot(HWND button);

} // namespace win32::buttons
