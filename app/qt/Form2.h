// Form2, the instructions panel in Qt: a borderless top-level window holding
// one label with the usage instructions, not listed in the taskbar, not owned
// by Form1, not kept on top, and taking neither activation nor the keyboard.
// Form1's panel access creates it and runs its Load (app/form); this class
// only carries out the view operations. Closed by the window system, it
// counts as gone.
#pragma once

#include "app/form/FormView.h"
#include "app/qt/WindowTwips.h"

#include <QString>
#include <QWidget>

class QLabel;

namespace app {

class Form2 : public QWidget, public form::Form2View
{
    Q_OBJECT

public:
    explicit Form2(const QString &contactPhone);

    // True once the window system has closed the panel.
    bool isClosed() const { return m_closed; }

    // form::Form2View
    bool isShown() override;
    void show() override;
    void hide() override;
    form::WindowGeometry &windowGeometry() override { return m_geometry; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    QLabel *Label1 = nullptr;
    WindowTwips m_geometry{*this};
    bool m_closed = false;
};

} // namespace app
