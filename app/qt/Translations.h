// Qt's own user-visible texts (standard buttons, the text boxes' context
// menu) in Simplified Chinese, from the translation compiled into sq_app_qt.
#pragma once

class QCoreApplication;

namespace app {

// Installs the translation into the application; false if it is missing.
bool installChineseTranslations(QCoreApplication &application);

} // namespace app
