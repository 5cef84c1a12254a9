#include "app/form/Form1.h"

#include "roster/core/SecureBuffer.h"

#include <utility>

namespace form {

Form1::Form1(Form1View &view, const roster::SealedRoster &roster, BuildTexts texts)
    : m_view(view)
    , m_roster(roster)
    , m_texts(std::move(texts))
    , zhunkaozhenghao(roster.slotCount)
    , xingming(roster.slotCount)
    , shenfenzhenghao(roster.slotCount)
    , chengji(roster.slotCount)
{}

void Form1::Load()
{
    // Centre by the outer rectangle; odd differences end in half a twip and
    // are handed on unrounded, and nothing pulls the window onto the screen.
    WindowGeometry &window = m_view.windowGeometry();
    const double width = window.width();
    const double screenWidth = window.screenWidth();
    window.setLeft((screenWidth - width) / 2);
    const double height = window.height();
    const double screenHeight = window.screenHeight();
    window.setTop((screenHeight - height) / 2);

    for (m_recordCursor = 0; m_recordCursor <= 3; ++m_recordCursor)
        m_view.setText(m_recordCursor, u"");

    hideResultRows();

    chushi();
    roster::fillTable(shenfenzhenghao, m_roster, roster::Column::Shenfenzhenghao);
    roster::fillTable(zhunkaozhenghao, m_roster, roster::Column::Zhunkaozhenghao);
}

void Form1::hideResultRows()
{
    for (Control c : kResultControls)
        m_view.setShown(c, false);
}

void Form1::chushi()
{
    roster::fillTable(xingming, m_roster, roster::Column::Xingming);
    roster::fillTable(chengji, m_roster, roster::Column::Chengji);
}

void Form1::Command1_Click()
{
    for (m_resetCounter = 0; m_resetCounter <= 3; ++m_resetCounter)
        m_view.setText(m_resetCounter, u"");
    hideResultRows();
    m_view.setShown(Control::Command3, true);
}

void Form1::Command2_Click()
{
    m_view.endProgram();
}

void Form1::Command3_Click()
{
    m_view.setBusy(true);
    std::u16string idCard = m_view.text(0);
    std::u16string ticket = m_view.text(1);
    const roster::LookupAnswer answer = roster::lookup(
        m_roster, {zhunkaozhenghao, xingming, shenfenzhenghao, chengji}, idCard, ticket);
    // Our copies of the typed numbers served the key derivation only.
    roster::wipe(idCard);
    roster::wipe(ticket);
    m_view.setBusy(false);
    // Slots stop one short of what the cursor reaches (roster::kMaxSlots).
    if (answer.status != roster::LookupStatus::Failed)
        m_recordCursor = answer.slot;

    if (answer.status == roster::LookupStatus::Found) {
        showFound(answer);
        return;
    }
    // A lookup that could not get its memory is not the candidate's fault:
    // it says so and keeps what was typed, so a retry is one click.
    const bool failed = answer.status == roster::LookupStatus::Failed;
    m_view.messageBox(m_texts.appTitle, failed ? texts::kOutOfMemory : texts::kNotFoundPrompt);
    if (failed)
        return;
    m_view.setText(0, u"");
    m_view.setText(1, u"");
}

void Form1::showFound(const roster::LookupAnswer &answer)
{
    m_view.setShown(Control::Command3, false);
    m_view.setShown(Control::Command2, true);
    m_view.setShown(Control::Command1, true);
    m_view.setText(2, answer.name.view());
    m_view.setShown(Control::Text1_2, true);
    m_view.setText(3, answer.score.view());
    // Read back from the box: what it shows is what is replaced.
    std::u16string stored = m_view.text(3);
    if (const std::u16string_view shown = texts::shownScore(stored); shown != stored)
        m_view.setText(3, shown);
    roster::wipe(stored);
    m_view.setShown(Control::Text1_3, true);
    m_view.setShown(Control::Label3, true);
    m_view.setShown(Control::Label4, true);
}

Form2View &Form1::form2()
{
    if (Form2View *panel = m_view.existingForm2())
        return *panel;
    Form2View &panel = m_view.createForm2();
    Form2_Load(panel, m_view);
    return panel;
}

void Form1::Command4_Click()
{
    Form2View &panel = form2();
    if (panel.isShown())
        panel.hide();
    else
        panel.show();
}

void Form1::Timer1_Timer()
{
    WindowGeometry &panel = form2().windowGeometry();
    WindowGeometry &window = m_view.windowGeometry();
    // Read afresh at each step, never cached: two moves per tick.
    const double width = window.width();
    const double left = window.left();
    panel.setLeft(width + left);
    panel.setTop(window.top());
}

void Form1::Unload()
{
    m_view.endProgram();
}

void Form2_Load(Form2View &form2, Form1View &form1)
{
    form2.hide();
    WindowGeometry &panel = form2.windowGeometry();
    WindowGeometry &window = form1.windowGeometry();
    panel.setHeight(window.height());
    panel.setWidth(window.width() / 2);
    const double width = window.width();
    const double left = window.left();
    panel.setLeft(width + left);
    panel.setTop(window.top());
}

} // namespace form
