// score-query: starts the query window on the roster built into this program.
#include "app/qt/BuildConfig.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form1.h"
#include "app/qt/Translations.h"
#include "roster/core/BuiltInRoster.h"

#include <QApplication>

int main(int argc, char **argv)
{
    // Under Wayland a client cannot place its own window; XWayland can.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsSet("WAYLAND_DISPLAY") && qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication app(argc, argv);
    app::fonts::installSubstitutes();
    app::installChineseTranslations(app);
    app::Form1 form(roster::builtInRoster(), {QStringLiteral(SCORE_QUERY_APP_TITLE_TEXT),
                                              QStringLiteral(SCORE_QUERY_CONTACT_PHONE_TEXT)});
    form.show();
    return app.exec();
}
