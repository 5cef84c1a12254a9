// Form1, the main window in Qt: the sixteen controls built from the designed
// layout, and Timer1; form::Form1View over them so that the toolkit-free form
// (app/form) runs its handlers on this window, with its geometry in twips
// through WindowTwips. Clicks, Timer1's ticks and closing go straight to those
// handlers. The instructions panel is Form2.
#pragma once

#include "app/form/Form1.h"
#include "app/qt/WindowTwips.h"
#include "roster/core/SealedRoster.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QLineEdit;
class QTimer;

namespace app {

class Form2;

struct BuildTexts
{
    QString appTitle;     // caption of the not-found message box
    QString contactPhone; // end of the instructions text
};

class Form1 : public QWidget, public form::Form1View
{
    Q_OBJECT

public:
    // Creates the window with its controls as designed, then runs Load.
    Form1(const roster::SealedRoster &roster, const BuildTexts &texts, QWidget *parent = nullptr);
    ~Form1() override;

    // form::Form1View
    std::u16string text(int index) override;
    void setText(int index, std::u16string_view text) override;
    void setShown(form::Control control, bool shown) override;
    form::WindowGeometry &windowGeometry() override { return m_geometry; }
    void messageBox(std::u16string_view caption, std::u16string_view prompt) override;
    void setBusy(bool busy) override;
    void endProgram() override;
    form::Form2View *existingForm2() override;
    form::Form2View &createForm2() override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();

    std::array<QWidget *, form::kControlCount> m_controls{};
    std::array<QLineEdit *, 4> Text1{};
    QTimer *Timer1 = nullptr;
    QPointer<Form2> m_form2;
    WindowTwips m_geometry{*this};
    form::Form1 m_form;
};

} // namespace app
