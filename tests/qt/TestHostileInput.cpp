// Whatever a candidate types or pastes: huge texts, control characters, lone
// surrogates, direction marks, emoji, full-width forms, pasted line breaks.
// Each is looked up like any other text: found only when it is exactly a
// roster pair, otherwise the message box, and the roster stays as it was.
#include "tests/support/FormDriver.h"
#include "tests/support/Reference.h"

#include "app/qt/Fonts.h"

#include <QClipboard>

using namespace testsupport;

namespace {

const QString kId = QStringLiteral("340822199001010018");
const QString kTicket = QStringLiteral("24030100101");

QString fullWidth(const QString &s)
{
    QString out;
    for (QChar c : s)
        out += c.unicode() >= u'0' && c.unicode() <= u'9' ? QChar(c.unicode() - u'0' + 0xFF10) : c;
    return out;
}

} // namespace

class TestHostileInput : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void lookedUpAsTyped_data();
    void lookedUpAsTyped();
    void rosterUnchangedAfterwards();

private:
    std::unique_ptr<app::Form1> m_form;
    ReferenceRoster m_ref{QStringLiteral(SQ_FIXTURE_SMALL_CSV)};
};

void TestHostileInput::initTestCase()
{
    app::fonts::installSubstitutes();
    QVERIFY(!m_ref.records().empty());
}

void TestHostileInput::init()
{
    m_form = makeForm();
    m_form->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_form.get()));
}

void TestHostileInput::cleanup()
{
    m_form.reset();
}

void TestHostileInput::lookedUpAsTyped_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("ticket");
    QTest::addColumn<bool>("paste"); // through the clipboard, else set as typed

    const QString nul = QString(QChar(u'\0'));
    QTest::newRow("a megabyte pasted") << QString(1 << 20, u'1') << kTicket << true;
    QTest::newRow("a megabyte in both")
        << QString(1 << 20, u'X') << QString(1 << 20, u'9') << false;
    QTest::newRow("NUL inside") << kId.left(9) + nul + kId.mid(9) << kTicket << false;
    QTest::newRow("NUL after") << kId + nul << kTicket << true;
    QTest::newRow("control characters")
        << kId << QStringLiteral("\x01\x02\x1b\x7f") + kTicket << false;
    QTest::newRow("tab pasted") << kId + u'\t' << kTicket << true;
    QTest::newRow("lone high surrogate") << kId + QChar(0xD800) << kTicket << false;
    QTest::newRow("lone low surrogate")
        << QString(QChar(0xDC00)) << QString(QChar(0xDFFF)) << false;
    QTest::newRow("right-to-left mark") << QChar(0x200F) + kId << kTicket << false;
    QTest::newRow("right-to-left override") << kId << QChar(0x202E) + kTicket << true;
    QTest::newRow("emoji") << kId << kTicket + QStringLiteral("😀") << true;
    QTest::newRow("full-width digits") << fullWidth(kId) << fullWidth(kTicket) << true;
    QTest::newRow("trailing newline pasted")
        << kId + u'\n' << kTicket + QStringLiteral("\r\n") << true;
    QTest::newRow("exact pair pasted") << kId << kTicket << true;
}

void TestHostileInput::lookedUpAsTyped()
{
    QFETCH(QString, id);
    QFETCH(QString, ticket);
    QFETCH(bool, paste);

    QLineEdit *boxes[2] = {text1(m_form.get(), 0), text1(m_form.get(), 1)};
    const QString texts[2] = {id, ticket};
    for (int i = 0; i < 2; ++i) {
        if (paste) {
            QGuiApplication::clipboard()->setText(texts[i]);
            boxes[i]->setFocus();
            boxes[i]->paste();
        } else {
            boxes[i]->setText(texts[i]);
        }
    }
    // What the boxes hold is what the candidate sees; the answer must be the
    // reference answer for exactly that.
    const QString typedId = boxes[0]->text();
    const QString typedTicket = boxes[1]->text();
    QVERIFY(!typedId.isEmpty());
    const auto expected = m_ref.answer(typedId, typedTicket);

    bool opened = false;
    {
        const auto watch = answerNextMessageBox(&opened);
        QTest::mouseClick(command(m_form.get(), 3), Qt::LeftButton);
    }
    QCOMPARE(opened, !expected.has_value());
    if (expected) {
        QCOMPARE(text1(m_form.get(), 2)->text(), expected->first);
        QCOMPARE(text1(m_form.get(), 3)->text(), expected->second);
    } else {
        QVERIFY(boxes[0]->text().isEmpty());
        QVERIFY(boxes[1]->text().isEmpty());
        QVERIFY(text1(m_form.get(), 2)->isHidden());
    }
}

void TestHostileInput::rosterUnchangedAfterwards()
{
    // One window through every hostile input, then every record as before.
    for (const QString &junk : {QString(1 << 20, u'7'), QString(QChar(0xD800)),
                                QString(2, QChar(u'\0')), QStringLiteral("😀")}) {
        text1(m_form.get(), 0)->setText(junk);
        text1(m_form.get(), 1)->setText(junk);
        bool opened = false;
        const auto watch = answerNextMessageBox(&opened);
        QTest::mouseClick(command(m_form.get(), 3), Qt::LeftButton);
        QVERIFY(opened);
    }
    for (const ReferenceRecord &r : m_ref.records()) {
        const auto expected = m_ref.answer(r.id, r.ticket);
        QVERIFY(expected);
        text1(m_form.get(), 0)->setText(r.id);
        text1(m_form.get(), 1)->setText(r.ticket);
        bool opened = false;
        {
            const auto watch = answerNextMessageBox(&opened);
            QTest::mouseClick(command(m_form.get(), 3), Qt::LeftButton);
        }
        QVERIFY(!opened);
        QCOMPARE(text1(m_form.get(), 2)->text(), expected->first);
        QCOMPARE(text1(m_form.get(), 3)->text(), expected->second);
        QTest::mouseClick(command(m_form.get(), 1), Qt::LeftButton);
    }
}

QTEST_MAIN(TestHostileInput)
#include "TestHostileInput.moc"
