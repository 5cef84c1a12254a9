// Form1's designed behaviour without a toolkit: its members (the record
// cursor, the reset counter, the four roster tables) and its handlers, each
// acting on the window through Form1View in the designed order. A front-end
// creates its window and controls from Layout.h, then constructs this with
// itself as the view, calls Load before first showing the window, starts
// Timer1, and forwards clicks, ticks and closing here. Form2's Load runs
// inside the panel access, on the first tick or click that needs the panel.
#pragma once

#include "app/form/FormView.h"
#include "app/form/Texts.h"
#include "roster/core/ScoreLookup.h"
#include "roster/core/SealedRoster.h"
#include "roster/core/Table.h"

#include <cstdint>

namespace form {

class Form1
{
public:
    Form1(Form1View &view, const roster::SealedRoster &roster, BuildTexts texts);

    void Load();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Timer1_Timer();
    void Unload();

    const BuildTexts &buildTexts() const { return m_texts; }

private:
    void chushi();
    void hideResultRows();
    // The one way to the panel: creates it (running its Load) when there is
    // none yet or the window system has closed it; never shows it.
    Form2View &form2();
    void showFound(const roster::LookupAnswer &answer);

    Form1View &m_view;
    const roster::SealedRoster &m_roster;
    BuildTexts m_texts;

    std::int32_t m_recordCursor = 0;
    std::int16_t m_resetCounter = 0;
    roster::Table zhunkaozhenghao;
    roster::Table xingming;
    roster::Table shenfenzhenghao;
    roster::Table chengji;
};

// Form2's Load: hidden, as tall as Form1, half as wide, against its right edge.
void Form2_Load(Form2View &form2, Form1View &form1);

} // namespace form
