// Form2, the instructions panel: a borderless top-level window holding one
// label with the usage instructions, not listed in the taskbar, not owned by
// Form1 and not kept on top. Form1 creates it through its one panel access
// (Form1::form2()), on the first Timer1 tick or Command4 click; its Load
// leaves it hidden, sized and docked against Form1's right edge, and Form1's
// tick keeps it there. Closed by the window system, it counts as gone.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;

namespace app {

// The panel's place beside the main window, all in twips: left against the
// main window's right edge, top level with its top, as tall, half as wide.
// Floating point throughout; the halving is not rounded.
struct PanelPlacement
{
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};
PanelPlacement dockedPlacement(double mainLeft, double mainTop, double mainWidth,
                               double mainHeight);

class Form2 : public QWidget
{
    Q_OBJECT

public:
    // Creates the panel and runs its Load against `form1`.
    Form2(const QWidget &form1, const QString &contactPhone);

    static QString instructions(const QString &contactPhone);

    // True once the window system has closed the panel.
    bool isClosed() const { return m_closed; }

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Load();

    const QWidget &m_form1;
    QLabel *Label1 = nullptr;
    bool m_closed = false;
};

} // namespace app
