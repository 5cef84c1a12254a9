// The program icon as the build generates it: the exact ICO layout, what Qt's
// ICO reader makes of it, and the PNG copy written alongside.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSet>
#include <QTest>

#include <cstdint>

namespace {

constexpr int kSize = 48;
constexpr qsizetype kDirBytes = 6 + 16;
constexpr qsizetype kHeaderBytes = 40;
constexpr qsizetype kPaletteBytes = 256 * 4;
constexpr qsizetype kPixelBytes = kSize * kSize;
constexpr qsizetype kMaskBytes = kSize * 8;
constexpr qsizetype kFileBytes =
    kDirBytes + kHeaderBytes + kPaletteBytes + kPixelBytes + kMaskBytes;
constexpr qsizetype kPaletteAt = kDirBytes + kHeaderBytes;
constexpr qsizetype kPixelsAt = kPaletteAt + kPaletteBytes;
constexpr qsizetype kMaskAt = kPixelsAt + kPixelBytes;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kYellow = 0xFFFFFF00;

const char *const kResource = ":/icons/score-query.ico";

} // namespace

class TestIcon : public QObject
{
    Q_OBJECT

    QByteArray ico;

    std::uint32_t le(qsizetype at, int bytes) const
    {
        std::uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = value << 8 | std::uint8_t(ico.at(at + i));
        return value;
    }

    QRgb paletteEntry(int index) const
    {
        const qsizetype at = kPaletteAt + index * 4;
        return qRgb(std::uint8_t(ico.at(at + 2)), std::uint8_t(ico.at(at + 1)),
                    std::uint8_t(ico.at(at)));
    }

    // The picture as the raw bytes describe it, top row first.
    QImage decodeRaw() const
    {
        QImage image(kSize, kSize, QImage::Format_ARGB32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                image.setPixel(
                    x, y,
                    paletteEntry(std::uint8_t(ico.at(kPixelsAt + (kSize - 1 - y) * kSize + x))));
        return image;
    }

    static void verifySame(const QImage &actual, const QImage &expected)
    {
        QCOMPARE(actual.size(), expected.size());
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                if (actual.pixel(x, y) != expected.pixel(x, y))
                    QFAIL(qPrintable(QStringLiteral("pixel %1,%2 is %3, expected %4")
                                         .arg(x)
                                         .arg(y)
                                         .arg(actual.pixel(x, y), 8, 16)
                                         .arg(expected.pixel(x, y), 8, 16)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Only linking the icon target, no explicit init: that must be enough.
        QFile file(kResource);
        QVERIFY2(file.open(QIODevice::ReadOnly), "icon resource is not linked in");
        ico = file.readAll();
        QCOMPARE(ico.size(), kFileBytes);
        QCOMPARE(kFileBytes, qsizetype(3774));
    }

    void directory()
    {
        QCOMPARE(le(0, 2), 0u); // reserved
        QCOMPARE(le(2, 2), 1u); // icon
        QCOMPARE(le(4, 2), 1u); // one image
        QCOMPARE(le(6, 1), 48u);
        QCOMPARE(le(7, 1), 48u);
        QCOMPARE(le(8, 1), 0u); // 256 colours
        QCOMPARE(le(9, 1), 0u);
        QCOMPARE(le(10, 2), 1u);
        QCOMPARE(le(12, 2), 8u);
        QCOMPARE(le(14, 4), 3752u);
        QCOMPARE(le(18, 4), 22u);
    }

    void bitmapHeader()
    {
        QCOMPARE(le(22, 4), 40u);
        QCOMPARE(le(26, 4), 48u);
        QCOMPARE(le(30, 4), 96u); // colour image plus mask
        QCOMPARE(le(34, 2), 1u);
        QCOMPARE(le(36, 2), 8u);
        QCOMPARE(le(38, 4), 0u); // uncompressed
        const std::uint32_t sizeImage = le(42, 4);
        QVERIFY2(sizeImage == 0 || sizeImage == 2304 + 384, qPrintable(QString::number(sizeImage)));
        const std::uint32_t coloursUsed = le(54, 4);
        QVERIFY2(coloursUsed == 0 || coloursUsed == 256, qPrintable(QString::number(coloursUsed)));
    }

    void pixelsUseOnlyRedAndYellow()
    {
        QSet<int> used;
        for (qsizetype i = kPixelsAt; i < kMaskAt; ++i)
            used.insert(std::uint8_t(ico.at(i)));
        QSet<QRgb> colours;
        for (const int index : used) {
            const QRgb colour = paletteEntry(index);
            QVERIFY2(colour == kRed || colour == kYellow,
                     qPrintable(QStringLiteral("index %1 is %2").arg(index).arg(colour, 8, 16)));
            QCOMPARE(ico.at(kPaletteAt + index * 4 + 3), '\0');
            colours.insert(colour);
        }
        QCOMPARE(colours, (QSet<QRgb>{kRed, kYellow}));
    }

    void maskIsOpaque() { QCOMPARE(ico.mid(kMaskAt), QByteArray(kMaskBytes, '\0')); }

    void qtReaderSeesSamePicture()
    {
        QImageReader reader(kResource, "ico");
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.size(), QSize(kSize, kSize));
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x)
                QVERIFY2(argb.pixel(x, y) == kRed || argb.pixel(x, y) == kYellow,
                         qPrintable(QStringLiteral("pixel %1,%2 is %3")
                                        .arg(x)
                                        .arg(y)
                                        .arg(argb.pixel(x, y), 8, 16)));
        verifySame(argb, decodeRaw());
    }

    void pngMatchesIco()
    {
        QImage png;
        QVERIFY2(png.load(QStringLiteral(SQ_ICON_PNG), "PNG"), SQ_ICON_PNG);
        verifySame(png.convertToFormat(QImage::Format_ARGB32), decodeRaw());
    }
};

QTEST_GUILESS_MAIN(TestIcon)
#include "TestIcon.moc"
