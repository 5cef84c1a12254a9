// A click on "确    定" until the result state is shown, against the one key
// derivation the lookup is built on, with the roster this build carries at
// full strength. In-process, on the offscreen platform: no X needed.
#include "app/qt/Fonts.h"
#include "app/qt/Form1.h"
#include "bench/ReleaseRoster.h"
#include "roster/core/PairKey.h"
#include "roster/intake/RosterIntake.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    app::fonts::installSubstitutes();

    const auto release = bench::loadRelease("bench_query");
    if (!release)
        return 1;
    const std::vector<roster::RosterRecord> &records = release->records;
    // The file's last record: every lookup walks all slots, wherever its
    // record stands, so any record would do.
    const roster::RosterRecord &last = records.back();
    const roster::SealedRoster &r = release->payload.roster;

    app::Form1 form(r, {QStringLiteral("bench"), QStringLiteral("0000-0000000")});
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    auto *id = form.findChild<QLineEdit *>(QStringLiteral("Text1(0)"));
    auto *ticket = form.findChild<QLineEdit *>(QStringLiteral("Text1(1)"));
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("Text1(2)"));
    auto *again = form.findChild<QPushButton *>(QStringLiteral("Command1"));
    auto *confirm = form.findChild<QPushButton *>(QStringLiteral("Command3"));
    if (!id || !ticket || !name || !again || !confirm) {
        std::fprintf(stderr, "bench_query: a control of Form1 is missing\n");
        return 1;
    }

    // A miss would wait in its message box for a click that never comes.
    bool missed = false;
    QTimer guard;
    guard.setInterval(20);
    QObject::connect(&guard, &QTimer::timeout, &guard, [&missed] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            missed = true;
            box->reject();
        }
    });
    guard.start();

    const auto clickToResult = [&]() -> double {
        if (again->isVisible())
            QTest::mouseClick(again, Qt::LeftButton);
        id->setFocus();
        QTest::keyClicks(id, QString::fromStdU16String(last.idCard));
        QTest::keyClick(id, Qt::Key_Tab);
        QTest::keyClicks(ticket, QString::fromStdU16String(last.ticket));
        QApplication::processEvents();
        QElapsedTimer t;
        t.start();
        QTest::mouseClick(confirm, Qt::LeftButton);
        while (!(name->isVisible() && name->text() == QString::fromStdU16String(last.name)) &&
               !missed && t.elapsed() < 30000)
            QApplication::processEvents();
        // The repaint that puts the result on screen counts too.
        QApplication::processEvents();
        return double(t.nsecsElapsed()) / 1e6;
    };
    const auto deriveOnly = [&]() -> double {
        QElapsedTimer t;
        t.start();
        const roster::PairKey key = roster::PairKey::derive(r.kdf, last.idCard, last.ticket);
        const double ms = double(t.nsecsElapsed()) / 1e6;
        return key.isValid() ? ms : -1;
    };

    // One of each unmeasured: first-touch page faults of the Argon2id memory.
    clickToResult();
    deriveOnly();
    if (missed || !name->isVisible()) {
        std::fprintf(stderr, "bench_query: the last record was not found\n");
        return 1;
    }

    const int runs = 11;
    std::vector<double> click, derive;
    for (int i = 0; i < runs; ++i) {
        click.push_back(clickToResult());
        derive.push_back(deriveOnly());
    }
    if (missed || *std::min_element(derive.begin(), derive.end()) < 0) {
        std::fprintf(stderr, "bench_query: a lookup failed\n");
        return 1;
    }
    const double c = median(click);
    const double d = median(derive);
    std::printf("click on \"确    定\" to result shown: %.1f ms, one key derivation alone %.1f ms, "
                "ratio %.3f (goal <= 1.05)\n",
                c, d, c / d);
    std::printf("  the file's record %d, tables of %d slots, medians of %d runs, alternating; "
                "window's share %.1f ms\n",
                int(records.size()), r.slotCount, runs, c - d);
    return 0;
}
