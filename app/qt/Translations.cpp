#include "app/qt/Translations.h"

#include <QCoreApplication>
#include <QTranslator>

namespace app {

bool installChineseTranslations(QCoreApplication &application)
{
    auto *translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral(":/i18n/qtbase_zh_CN.qm"))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

} // namespace app
