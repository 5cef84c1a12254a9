// score-query: starts the query window on the payload stamped into this
// program, which it finds in its own image; a program without a whole
// payload says so and ends.
#include "app/form/Texts.h"
#include "app/qt/Fonts.h"
#include "app/qt/Form1.h"
#include "app/qt/QtText.h"
#include "app/qt/Translations.h"
#include "image/OwnPayload.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"

#include <QApplication>
#include <QMessageBox>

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
    if (!roster::initCrypto() ||
        roster::readPayload(image::ownPayload(), payload) != roster::PayloadStatus::Ok) {
        // The title is in the payload that cannot be read.
        QMessageBox::critical(nullptr, app::toQString(form::texts::kForm1Caption),
                              app::toQString(form::texts::kDamagedProgram));
        return 1;
    }
    app::Form1 form(payload.roster,
                    {app::toQString(payload.appTitle), app::toQString(payload.contactPhone)});
    form.show();
    return app.exec();
}
