// Form1, the main window: the query form with its seventeen controls, the
// two display states (entry, result), and its handlers: Load (centre, entry
// state, fill the roster), Command1 (query again), Command2 and closing (end
// the program) and Command3 (the lookup, on roster::lookup). It owns the four
// roster tables, filled from the sealed roster it is given. The instructions
// panel Form2 hangs off Command4 and Timer1.
#pragma once

#include "roster/core/ScoreLookup.h"
#include "roster/core/SealedRoster.h"
#include "roster/core/Table.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QLabel;
class QLineEdit;
class QTimer;

namespace app {

class CaptionButton;
class Form2;

struct BuildTexts
{
    QString appTitle;     // caption of the not-found message box
    QString contactPhone; // end of the instructions text
};

class Form1 : public QWidget
{
    Q_OBJECT

public:
    // Creates the window with its controls as designed, then runs Load.
    Form1(const roster::SealedRoster &roster, const BuildTexts &texts, QWidget *parent = nullptr);
    ~Form1() override;

    static const QString kCaption;
    static const QString kNotFoundPrompt;
    static const QString kAbsentMarker;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void createControls();
    void Load();
    void chushi();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Timer1_Timer();
    // The one way to the panel: creates it (running its Load) when there is
    // none yet or the window system has closed it; never shows it.
    Form2 &form2();
    void showFound(const roster::LookupAnswer &answer);
    void endProgram();

    const roster::SealedRoster &m_roster;
    BuildTexts m_texts;

    std::array<QLineEdit *, 4> Text1{};
    QLabel *Label1 = nullptr;
    QLabel *Label2 = nullptr;
    QLabel *Label3 = nullptr;
    QLabel *Label4 = nullptr;
    QLabel *Label5 = nullptr;
    QLabel *Label6 = nullptr;
    QLabel *Label7 = nullptr;
    QLabel *Label8 = nullptr;
    CaptionButton *Command1 = nullptr;
    CaptionButton *Command2 = nullptr;
    CaptionButton *Command3 = nullptr;
    CaptionButton *Command4 = nullptr;
    QTimer *Timer1 = nullptr;
    QPointer<Form2> m_form2;

    qint16 m_recordCursor = 0;
    qint16 m_resetCounter = 0;
    roster::Table zhunkaozhenghao;
    roster::Table xingming;
    roster::Table shenfenzhenghao;
    roster::Table chengji;
};

} // namespace app
