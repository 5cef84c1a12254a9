// Hours of use in minutes: ten thousand lookups through the window, each
// checked against an independent reference, and a hundred thousand ticks with
// the main window thrown about the screen. Prints the figures it measured.
#include "tests/support/DesignQt.h"
#include "tests/support/FormDriver.h"
#include "tests/support/Reference.h"

#include "app/qt/Fonts.h"
#include "app/qt/Form2.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <cstdio>
#include <unistd.h>

using namespace testsupport;

namespace fixtures {
const roster::SealedRoster &sampleRoster();
}

namespace {

qint64 residentBytes()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

QString mutated(QString s, QRandomGenerator &rng)
{
    if (s.isEmpty())
        return QStringLiteral("0");
    const qsizetype i = rng.bounded(int(s.size()));
    s[i] = s[i] == u'9' ? u'0' : QChar(s[i].unicode() + 1);
    return s;
}

} // namespace

class TestSoak : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { app::fonts::installSubstitutes(); }
    void lookupsMatchTheReference();
    void ticksKeepThePanelDocked();
};

void TestSoak::lookupsMatchTheReference()
{
    const ReferenceRoster ref(QStringLiteral(SQ_SAMPLE_CSV));
    const auto &records = ref.records();
    // The tables hold every record, padded to whole blocks of 256 slots.
    QCOMPARE((int(records.size()) + 255) / 256 * 256, fixtures::sampleRoster().slotCount);
    auto form = makeForm(fixtures::sampleRoster());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    QLineEdit *t0 = text1(form.get(), 0);
    QLineEdit *t1 = text1(form.get(), 1);

    QRandomGenerator rng(20241231);
    constexpr int kLookups = 10000;
    constexpr int kWarmUp = 1000;
    int found = 0, missed = 0;
    qint64 rssWarm = 0;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kLookups; ++i) {
        if (i == kWarmUp)
            rssWarm = residentBytes();
        const ReferenceRecord &a = records[std::size_t(rng.bounded(int(records.size())))];
        const ReferenceRecord &b = records[std::size_t(rng.bounded(int(records.size())))];
        QString id = a.id, ticket = a.ticket;
        switch (rng.bounded(6)) {
        case 3:
            ticket = b.ticket;
            break; // another record's ticket
        case 4:
            id = mutated(id, rng);
            break; // one character wrong
        case 5:
            std::swap(id, ticket);
            break; // typed into each other's box
        default:
            break; // the candidate's own pair
        }
        t0->setText(id);
        t1->setText(ticket);
        const auto expected = ref.answer(id, ticket);
        bool opened = false;
        {
            const auto watch = answerNextMessageBox(&opened, {}, 0);
            QTest::mouseClick(command(form.get(), 3), Qt::LeftButton);
        }
        if (expected) {
            ++found;
            QVERIFY2(!opened, qPrintable(QString::number(i)));
            QCOMPARE(text1(form.get(), 2)->text(), expected->first);
            QCOMPARE(text1(form.get(), 3)->text(), expected->second);
            QTest::mouseClick(command(form.get(), 1), Qt::LeftButton);
            QVERIFY(command(form.get(), 3)->isVisibleTo(form.get()));
        } else {
            ++missed;
            QVERIFY2(opened, qPrintable(QString::number(i)));
            QVERIFY(t0->text().isEmpty() && t1->text().isEmpty());
        }
    }
    const qint64 rssEnd = residentBytes();
    std::printf("soak: %d lookups (%d found, %d not found) in %.1f s; resident memory after "
                "%d lookups %.1f MiB, at the end %.1f MiB, growth %.3f MiB (goal < 1 MiB)\n",
                kLookups, found, missed, clock.elapsed() / 1000.0, kWarmUp, rssWarm / 1048576.0,
                rssEnd / 1048576.0, (rssEnd - rssWarm) / 1048576.0);
    QVERIFY(found > kLookups / 3 && missed > kLookups / 3);
}

void TestSoak::ticksKeepThePanelDocked()
{
    auto form = makeForm();
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    auto *timer = form->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer);
    timer->setInterval(0); // the same handler, without waiting 50 ms each time
    int ticks = 0;
    connect(timer, &QTimer::timeout, this, [&ticks] { ++ticks; });

    QRandomGenerator rng(7);
    constexpr int kTicks = 100000;
    const qint64 rssStart = residentBytes();
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < kTicks; ++i) {
        if (i % 5000 == 0)
            QTest::mouseClick(command(form.get(), 4), Qt::LeftButton);
        form->move(rng.bounded(-700, 1500), rng.bounded(-400, 1100));
        // The platform reports the move asynchronously; the tick after that
        // report must have docked the panel.
        const int before = ticks;
        while (ticks < before + 2)
            QCoreApplication::processEvents();
        const QList<app::Form2 *> panels = livePanels();
        QCOMPARE(panels.size(), 1);
        QCOMPARE(panels.first()->frameGeometry(), design::dockedPanelPixels(form->frameGeometry()));
    }
    const qint64 rssEnd = residentBytes();
    std::printf("soak: %d ticks in %.1f s, panel docked after every one; resident memory growth "
                "%.3f MiB (goal < 1 MiB)\n",
                ticks, clock.elapsed() / 1000.0, (rssEnd - rssStart) / 1048576.0);
}

QTEST_MAIN(TestSoak)
#include "TestSoak.moc"
