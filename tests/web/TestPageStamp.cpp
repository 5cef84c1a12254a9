// The web page's stamp on a stock page that the page generator writes around
// a stand-in engine: the payload goes in and comes back out as the page's
// atob reads it, the texts from the payload are escaped, the memory beside it
// follows the payload, the policy names exactly the page's inline script and
// style, a second stamp replaces the first; and whatever is not a whole
// payload, or not this program's page, is refused.
#include "app/web/EngineMemory.h"
#include "image/page/PageStamp.h"
#include "roster/core/PairKey.h"
#include "roster/core/Payload.h"
#include "roster/intake/PayloadWriter.h"
#include "roster/intake/Sealer.h"
#include "tests/support/Tables.h"

#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <optional>
#include <vector>

using Bytes = std::vector<unsigned char>;

namespace {

Bytes bytesOf(const QByteArray &a)
{
    return Bytes(a.begin(), a.end());
}

QByteArray arrayOf(const Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// The text of the first element that `open` starts, up to `close`.
QByteArray between(const QByteArray &page, const QByteArray &open, const QByteArray &close)
{
    const qsizetype from = page.indexOf(open);
    if (from < 0)
        return {};
    const qsizetype start = page.indexOf('>', from) + 1;
    return page.mid(start, page.indexOf(close, start) - start);
}

QByteArray payloadText(const QByteArray &page)
{
    return between(page, "<div id=\"sq-payload\"", "</div>");
}

QByteArray withPayloadText(QByteArray page, const QByteArray &text)
{
    const QByteArray old = payloadText(page);
    const qsizetype at = page.indexOf(old, page.indexOf("id=\"sq-payload\""));
    return page.replace(at, old.size(), text);
}

qint64 memoryPagesOf(const QByteArray &page)
{
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("id=\"sq-payload\" hidden data-memory-pages=\"(\\d+)\""))
            .match(QString::fromUtf8(page));
    return m.hasMatch() ? m.captured(1).toLongLong() : -1;
}

QByteArray policyOf(const QByteArray &page)
{
    const QRegularExpressionMatch m =
        QRegularExpression(
            QStringLiteral("<meta http-equiv=\"Content-Security-Policy\" content=\"([^\"]*)\">"))
            .match(QString::fromUtf8(page));
    return m.captured(1).toUtf8();
}

QByteArray sha256Source(const QByteArray &text)
{
    return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

// What the policy must say for this page: its one script that runs (the one
// with no type) and its one style, by SHA-256, and nothing of the data.
QByteArray expectedPolicy(const QByteArray &page)
{
    return "default-src 'none'; script-src " +
           sha256Source(between(page, "<script>", "</script>")) +
           " 'wasm-unsafe-eval'; style-src " + sha256Source(between(page, "<style>", "</style>")) +
           "; img-src data:; worker-src blob:; base-uri 'none'; form-action 'none'";
}

} // namespace

class TestPageStamp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stockPageCarriesNoPayload();
    void stampedPageGivesThePayloadBack();
    void textsComeFromThePayload();
    void policyNamesTheInlineCode();
    void secondStampReplacesTheFirst();
    void memoryFollowsThePayload();
    void damagedPayloadIsRefused_data();
    void damagedPayloadIsRefused();
    void notThisProgramsPage_data();
    void notThisProgramsPage();
    void payloadReadAsAtobReadsIt_data();
    void payloadReadAsAtobReadsIt();

private:
    Bytes payloadWith(const roster::PayloadValues &values, std::uint64_t memlimitBytes = 0) const;

    QTemporaryDir m_dir;
    roster::SealedImage m_image;
    Bytes m_stock;
    Bytes m_payload;      // the fixture's title and an extension after the number
    Bytes m_otherPayload; // the default title and a mobile number
};

const roster::PayloadValues kValues{u"成绩查询<试>&'卷'", u"0551-1234567-8001", u"1.0.0+test"};
const roster::PayloadValues kOtherValues{u"笔试成绩查询", u"13912345678", u"1.0.1"};

Bytes TestPageStamp::payloadWith(const roster::PayloadValues &values,
                                 std::uint64_t memlimitBytes) const
{
    roster::SealedImage image = m_image;
    if (memlimitBytes)
        image.kdf.memlimitBytes = memlimitBytes;
    return roster::payloadBytes(image, values);
}

void TestPageStamp::initTestCase()
{
    QVERIFY(roster::initCrypto());
    QVERIFY(m_dir.isValid());
    // A stand-in engine: the stamp never runs it.
    const auto write = [this](const char *name, const QByteArray &bytes) {
        QFile f(m_dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), bytes.size());
    };
    write("engine.js", "var createEngine = function () { return Promise.reject(new Error()); };\n");
    write("engine.wasm", QByteArray("\0asm\1\0\0\0", 8));
    write("icon.png", QByteArray("\x89PNG\r\n\x1a\n", 8));
    QProcess webpage;
    webpage.start(QStringLiteral(SQ_WEBPAGE),
                  {QStringLiteral("--templates"), QStringLiteral(SQ_SOURCE_DIR "/app/web"),
                   QStringLiteral("--engine"), m_dir.filePath(QStringLiteral("engine.js")),
                   QStringLiteral("--wasm"), m_dir.filePath(QStringLiteral("engine.wasm")),
                   QStringLiteral("--icon"), m_dir.filePath(QStringLiteral("icon.png")),
                   QStringLiteral("--out"), m_dir.filePath(QStringLiteral("stock.html"))});
    QVERIFY(webpage.waitForFinished());
    QVERIFY2(webpage.exitCode() == 0, webpage.readAllStandardError().constData());
    QFile stock(m_dir.filePath(QStringLiteral("stock.html")));
    QVERIFY(stock.open(QIODevice::ReadOnly));
    m_stock = bytesOf(stock.readAll());

    m_image = roster::sealRoster(testsupport::fixtureRecords(QStringLiteral(SQ_FIXTURE_SMALL_CSV)),
                                 roster::fixtureSealOptions("page-stamp"));
    m_payload = payloadWith(kValues);
    m_otherPayload = payloadWith(kOtherValues);
    QVERIFY(!m_payload.empty() && !m_otherPayload.empty());
}

void TestPageStamp::stockPageCarriesNoPayload()
{
    QVERIFY(image::page::isStockProgram(m_stock));
    QVERIFY(!image::page::stampedPayload(m_stock));
    const QByteArray page = arrayOf(m_stock);
    QVERIFY(payloadText(page).isEmpty());
    // Enough memory for the engine to start and say that the payload is missing.
    QCOMPARE(memoryPagesOf(page), qint64(web::kBarePages));
    QCOMPARE(policyOf(page), expectedPolicy(page));
}

void TestPageStamp::stampedPageGivesThePayloadBack()
{
    const image::Stamped s = image::page::stamp(m_stock, m_payload);
    QVERIFY2(s.error.empty(), s.error.c_str());
    QVERIFY(image::page::isStockProgram(s.bytes));
    const std::optional<Bytes> back = image::page::stampedPayload(s.bytes);
    QVERIFY(back);
    QVERIFY(*back == m_payload);
    // Plain base64 with padding, on one line, as atob takes it.
    QCOMPARE(payloadText(arrayOf(s.bytes)), arrayOf(m_payload).toBase64());
    // The same stock page and payload stamp the same bytes.
    QVERIFY(image::page::stamp(m_stock, m_payload).bytes == s.bytes);
}

void TestPageStamp::textsComeFromThePayload()
{
    const QByteArray page = arrayOf(image::page::stamp(m_stock, m_payload).bytes);
    QCOMPARE(between(page, "<h2 class=\"sq-dialog-title\" id=\"sq-dialog-title\"", "</h2>"),
             QByteArray("成绩查询&lt;试&gt;&amp;&#39;卷&#39;"));
    const QByteArray help =
        between(page, "<section class=\"sq-help\" id=\"sq-help\"", "</section>");
    // The extension is dialled after a pause.
    QVERIFY2(help.contains("在查询过程中，如有疑问请致电<a href=\"tel:0551-1234567,8001\">"
                           "0551-1234567-8001</a>。</p>"),
             help.constData());
    QCOMPARE(help.count("<p>"), qsizetype(5));
    const QByteArray other = arrayOf(image::page::stamp(m_stock, m_otherPayload).bytes);
    QCOMPARE(between(other, "<h2 class=\"sq-dialog-title\" id=\"sq-dialog-title\"", "</h2>"),
             QByteArray("笔试成绩查询"));
    QVERIFY(other.contains("<a href=\"tel:13912345678\">13912345678</a>"));
}

void TestPageStamp::policyNamesTheInlineCode()
{
    const QByteArray page = arrayOf(image::page::stamp(m_stock, m_payload).bytes);
    QCOMPARE(policyOf(page), expectedPolicy(page));
    QCOMPARE(policyOf(page).count("'sha256-"), qsizetype(2));
    // The page generator writes the stock page's by the same rule, and
    // stamping does not touch what it hashes.
    QCOMPARE(policyOf(page), policyOf(arrayOf(m_stock)));
}

void TestPageStamp::secondStampReplacesTheFirst()
{
    const image::Stamped once = image::page::stamp(m_stock, m_payload);
    const image::Stamped twice = image::page::stamp(once.bytes, m_otherPayload);
    QVERIFY2(twice.error.empty(), twice.error.c_str());
    QVERIFY(twice.bytes == image::page::stamp(m_stock, m_otherPayload).bytes);
    QVERIFY(*image::page::stampedPayload(twice.bytes) == m_otherPayload);
    QVERIFY(!arrayOf(twice.bytes).contains("0551-1234567-8001"));
}

void TestPageStamp::memoryFollowsThePayload()
{
    roster::Payload read;
    QCOMPARE(roster::readPayload(m_payload, read), roster::PayloadStatus::Ok);
    const image::Stamped weak = image::page::stamp(m_stock, m_payload);
    QCOMPARE(memoryPagesOf(arrayOf(weak.bytes)),
             qint64(web::memoryPages(web::memoryBytes(read.roster, m_payload.size()))));

    // 1 GiB per key derivation: the page asks for it and more, in pages.
    const Bytes strong = payloadWith(kValues, std::uint64_t(1024) << 20);
    const image::Stamped s = image::page::stamp(m_stock, strong);
    QVERIFY2(s.error.empty(), s.error.c_str());
    const qint64 pages = memoryPagesOf(arrayOf(s.bytes));
    QVERIFY2(pages > 1024 * 16 && pages < 1100 * 16, QByteArray::number(pages).constData());

    // More than a browser lends a page: refused, and it says how much.
    const image::Stamped tooStrong =
        image::page::stamp(m_stock, payloadWith(kValues, std::uint64_t(2048) << 20));
    QVERIFY(tooStrong.bytes.empty());
    QVERIFY2(QString::fromStdString(tooStrong.error).contains(QStringLiteral("2048 MiB")),
             tooStrong.error.c_str());
}

void TestPageStamp::damagedPayloadIsRefused_data()
{
    QTest::addColumn<int>("kind");
    QTest::newRow("empty") << 0;
    QTest::newRow("cut short") << 1;
    QTest::newRow("a byte changed") << 2;
    QTest::newRow("an unknown format version") << 3;
    QTest::newRow("a phone number the program would not show so") << 4;
}

void TestPageStamp::damagedPayloadIsRefused()
{
    QFETCH(int, kind);
    Bytes payload = m_payload;
    switch (kind) {
    case 0:
        payload.clear();
        break;
    case 1:
        payload.resize(payload.size() / 2);
        break;
    case 2:
        payload[payload.size() / 2] ^= 1;
        break;
    case 3:
        // The 32-bit format version after the 8-byte magic.
        ++payload[8];
        break;
    case 4:
        payload = payloadWith({kValues.appTitle, u"0551 1234567", kValues.releaseVersion});
        QVERIFY(!payload.empty());
        break;
    }
    const image::Stamped s = image::page::stamp(m_stock, payload);
    QVERIFY(s.bytes.empty());
    QVERIFY(!s.error.empty());
}

void TestPageStamp::notThisProgramsPage_data()
{
    QTest::addColumn<QByteArray>("page");
    const QByteArray stock = arrayOf(m_stock);
    const QByteArray element = "<div id=\"sq-payload\" hidden data-memory-pages=\"" +
                               QByteArray::number(web::kBarePages) + "\"></div>";
    QVERIFY(stock.contains(element));
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("another page") << QByteArray("<!DOCTYPE html>\n<p>score-query</p>\n");
    QTest::newRow("no payload element") << QByteArray(stock).replace(element, "");
    QTest::newRow("two payload elements") << QByteArray(stock).replace(element, element + element);
    QTest::newRow("a payload element with no memory beside it")
        << QByteArray(stock).replace(element, "<div id=\"sq-payload\" hidden></div>");
    QTest::newRow("a payload element that shows")
        << QByteArray(stock).replace(element, QByteArray(element).replace(" hidden", ""));
    QTest::newRow("cut off inside the worker's script")
        << stock.left(stock.indexOf("id=\"sq-worker\"") + 1000);
    // Only markup counts: the same text inside a script is no place for it.
    QTest::newRow("the payload element only inside a script's text")
        << QByteArray(stock)
               .replace(element, "")
               .replace("<script>", "<script>var s = '" + element + "';\n");
    QTest::newRow("no policy") << QByteArray(stock).replace(
        "http-equiv=\"Content-Security-Policy\"", "name=\"x\"");
}

void TestPageStamp::notThisProgramsPage()
{
    QFETCH(QByteArray, page);
    const Bytes file = bytesOf(page);
    QVERIFY(!image::page::isStockProgram(file));
    QVERIFY(!image::page::stampedPayload(file));
    const image::Stamped s = image::page::stamp(file, m_payload);
    QVERIFY(s.bytes.empty());
    QVERIFY(!s.error.empty());
}

void TestPageStamp::payloadReadAsAtobReadsIt_data()
{
    // What the page's atob gives for each text (checked in node), and so
    // what the page hands its engine: white space dropped, padding optional,
    // bits past the last whole byte dropped; nothing where atob throws.
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("carries");
    QTest::newRow("padded") << QByteArray("QUI=") << QByteArray("AB") << true;
    QTest::newRow("unpadded") << QByteArray("QUI") << QByteArray("AB") << true;
    QTest::newRow("white space") << QByteArray("\tQ U\nI=\r\n") << QByteArray("AB") << true;
    QTest::newRow("bits past the last byte") << QByteArray("QR==") << QByteArray("A") << true;
    QTest::newRow("one character too many") << QByteArray("QUJDR") << QByteArray() << false;
    QTest::newRow("padding past a whole quad") << QByteArray("QUI==") << QByteArray() << false;
    QTest::newRow("padding inside") << QByteArray("QU=I") << QByteArray() << false;
    QTest::newRow("not base64") << QByteArray("*QUI") << QByteArray() << false;
    QTest::newRow("nothing") << QByteArray() << QByteArray() << false;
}

void TestPageStamp::payloadReadAsAtobReadsIt()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, carries);
    const QByteArray page =
        withPayloadText(arrayOf(image::page::stamp(m_stock, m_payload).bytes), text);
    const std::optional<Bytes> back = image::page::stampedPayload(bytesOf(page));
    QCOMPARE(bool(back), carries);
    if (back)
        QCOMPARE(arrayOf(*back), bytes);
}

QTEST_GUILESS_MAIN(TestPageStamp)
#include "TestPageStamp.moc"
