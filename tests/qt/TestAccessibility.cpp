// What a screen reader gets through Qt's accessibility interface: names of
// the boxes and buttons without colons or alignment spaces, the heading and
// the instructions as text, and the not-found box announced as an alert.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"

#include "app/qt/Fonts.h"
#include "app/qt/Form2.h"

#include <QAccessible>
#include <QLabel>

using namespace testsupport;

namespace {

// Gives null when the form has no control of that name, so callers check the result before using
// it. Qt keeps the interface in its own cache, so callers must not delete it.
QAccessibleInterface *accessible(QWidget *form, const QString &name)
{
    QWidget *w = control(form, name);
    return w ? QAccessible::queryAccessibleInterface(w) : nullptr;
}

} // namespace

class TestAccessibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void names_data();
    void names();
    void headingAndInstructionsAreReadable();
    void treeHoldsTheControls();
    void notFoundBoxIsAnAlert();

private:
    // Made anew in init() and destroyed in cleanup(), so no test sees the entries or the display
    // state left by another.
    std::unique_ptr<app::Form1> m_form;
};

void TestAccessibility::initTestCase()
{
    // Runs before init() builds the first form, so each form is created with the substitutes in
    // place.
    app::fonts::installSubstitutes();
    // No screen reader is attached in a test run, so accessibility is switched on by hand.
    QAccessible::setActive(true);
}

void TestAccessibility::init()
{
    m_form = makeForm();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestAccessibility::cleanup()
{
    m_form.reset();
}

void TestAccessibility::names_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("role");
    // One row per designed control. A kind that is neither text box nor button falls through to
    // static text. The role travels as an int because that is the column's type, and names() casts
    // the live role to match.
    for (const design::Control &c : design::kControls) {
        const int role = c.kind == design::Kind::TextBox  ? QAccessible::EditableText
                         : c.kind == design::Kind::Button ? QAccessible::Button
                                                          : QAccessible::StaticText;
        // The asterisks say what they mark.
        const bool asterisk = c.caption == u"*";
        QTest::newRow(c.name.data())
            << design::qs(c.name) << (asterisk ? QStringLiteral("必填") : design::accessibleName(c))
            << role;
    }
}

// The interface is asked of the widget itself and not searched for among the visible children, so
// controls hidden in the entry state are checked too.
void TestAccessibility::names()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(int, role);
    QAccessibleInterface *i = accessible(m_form.get(), control);
    QVERIFY(i);
    QCOMPARE(i->text(QAccessible::Name), name);
    QCOMPARE(int(i->role()), role);
}

void TestAccessibility::headingAndInstructionsAreReadable()
{
    QAccessibleInterface *heading = accessible(m_form.get(), QStringLiteral("Label5"));
    QVERIFY(heading);
    QCOMPARE(heading->text(QAccessible::Name),
             design::accessibleName(design::kControls[design::kLabel5]));

    QTest::mouseClick(command(m_form.get(), 4), Qt::LeftButton);
    // The count is checked before first(), which needs a list that is not empty.
    QCOMPARE(livePanels().size(), 1);
    app::Form2 *panel = livePanels().first();
    QAccessibleInterface *window = QAccessible::queryAccessibleInterface(panel);
    QCOMPARE(window->text(QAccessible::Name), design::qs(design::kForm2Caption));
    QCOMPARE(window->role(), QAccessible::Window);
    QAccessibleInterface *text = QAccessible::queryAccessibleInterface(
        panel->findChild<QLabel *>(design::qs(design::kForm2LabelName)));
    QVERIFY(text);
    // The expected text is built from kPhone, so the label must carry that very number and not
    // just the fixed wording.
    QCOMPARE(text->text(QAccessible::Name),
             design::qs(design::instructions(kPhone.toStdU16String())));
}

void TestAccessibility::treeHoldsTheControls()
{
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(m_form.get());
    QVERIFY(root);
    QCOMPARE(root->text(QAccessible::Name), m_form->windowTitle());
    QCOMPARE(root->role(), QAccessible::Window);
    QStringList names;
    // Children flagged invisible are left out, so names holds only what a reader would meet in the
    // current state.
    for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i)->state().invisible == 0)
            names << root->child(i)->text(QAccessible::Name);
    // The controls of the entry state, and none of the result state's own.
    for (const design::Control &c : design::kControls) {
        const QString name = design::accessibleName(c);
        if (c.caption == u"*")
            continue;
        // Comparing two booleans tests both directions: an entry control missing from the tree
        // fails, and so does a result control that shows up early. The asterisks are skipped above
        // because their expected name is 必填, not what accessibleName() gives.
        QVERIFY2(names.contains(name) == c.inEntryState(),
                 qPrintable(name + u'|' + names.join(u',')));
    }
}

void TestAccessibility::notFoundBoxIsAnAlert()
{
    // Without a live accessibility bus Qt sends no events; the role it gives
    // the box is what makes screen readers announce it when it opens.
    int role = -1;
    QString text;
    const bool shown = testsupport::query(
        m_form.get(), QStringLiteral("1"), QStringLiteral("2"), [&](QMessageBox *b) {
            // The box and its interface exist only while the callback runs, so the role and the
            // texts are copied out and compared after it has closed.
            QAccessibleInterface *i = QAccessible::queryAccessibleInterface(b);
            role = i->role();
            // Name, description, value and the children's names are joined, so the check below
            // finds the prompt in whichever of them Qt exposes it.
            text = i->text(QAccessible::Name) + u'|' + i->text(QAccessible::Description) + u'|' +
                   i->text(QAccessible::Value);
            for (int c = 0; c < i->childCount(); ++c)
                text += u'|' + i->child(c)->text(QAccessible::Name);
        });
    // Checked first, because without a box the role is still -1 and the text empty, and the later
    // failures would mislead.
    QVERIFY(shown);
    QCOMPARE(role, int(QAccessible::AlertMessage));
    QVERIFY2(text.contains(design::qs(design::kNotFoundPrompt)), qPrintable(text));
}

QTEST_MAIN(TestAccessibility)
#include "TestAccessibility.moc"
