// score-query: starts the query window on the roster stamped into this
// program (image/OwnPayload.h), with the title and phone number stamped in
// with it. A program whose payload is missing or damaged says so, captioned
// with the window's own caption since the title is in the payload, and ends
// with exit status 1.
#include "app/form/Texts.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form1.h"
#include "app/qt/MessageBox.h"
#include "app/qt/QtText.h"
#include "app/qt/Translations.h"
#include "image/OwnPayload.h"
#include "roster/core/Payload.h"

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

    roster::Payload payload;
    if (roster::readPayload(image::ownPayload(), payload) != roster::PayloadStatus::Ok) {
        app::showMessage(nullptr, form::texts::kForm1Caption, form::texts::kDamagedProgram,
                         QStringLiteral("DamagedProgramBox"));
        return 1;
    }
    app::Form1 form(payload.roster,
                    {app::toQString(payload.appTitle), app::toQString(payload.contactPhone)});
    form.show();
    return app.exec();
}
