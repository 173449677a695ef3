/*
 * Encodes small pictures in memory, passes the bytes to FittedLogo::fit and decodes what comes
 * back, so size and format are judged on the result itself. The last test goes through real files
 * and fromFile, whose result carries either bytes or a named failure. The helpers build the input
 * and read the format from the content.
 */
#include "features/settings/data/fitted_logo.h"

#include "test_scope.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

// A picked picture made fit for the receipt's logo: scaled down into 600 × 300, encoded as JPEG
// unless it has transparent pixels.

namespace {

QByteArray encoded(const QImage &image, const char *format)
{
    // Declared before the buffer that points at it, so it outlives that buffer.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage filled(int width, int height, QImage::Format format, QColor colour)
{
    // A new QImage has undefined pixels until it is filled.
    QImage image(width, height, format);
    image.fill(colour);
    return image;
}

QByteArray formatOf(const QByteArray &bytes)
{
    // QBuffer takes a pointer to a changeable array, hence the copy of the const argument.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).format();
}

} // namespace

TEST(FittedLogo, scalesDownIntoTheBoxKeepingTheAspectAndPicksTheFormatByTransparency)
{
    QImage clearCorner = filled(800, 800, QImage::Format_ARGB32, Qt::darkGreen);
    // One clear pixel among 640,000 is enough to call for a PNG.
    clearCorner.setPixelColor(0, 0, Qt::transparent);
    struct Case
    {
        const char *what;
        QByteArray file;
        // The scale is the smaller of 600/width and 300/height, and at most 1. For 700 × 300 that
        // is 600/700, so the height is 257.14 and becomes 257. For 6000 × 1 the height would be
        // 0.1 and is held at 1.
        QSize size;
        QByteArray format;
    } const cases[] = {
        {"a wide photo", encoded(filled(1200, 400, QImage::Format_RGB32, Qt::red), "JPG"), {600, 200}, "jpeg"},
        {"a tall picture", encoded(filled(300, 900, QImage::Format_RGB32, Qt::blue), "PNG"), {100, 300}, "jpeg"},
        {"a small one is never blown up", encoded(filled(120, 40, QImage::Format_RGB32, Qt::gray), "PNG"),
         {120, 40}, "jpeg"},
        {"transparent pixels keep it a PNG", encoded(clearCorner, "PNG"), {300, 300}, "png"},
        {"an alpha channel with nothing transparent is a photo",
         encoded(filled(700, 300, QImage::Format_ARGB32, Qt::yellow), "PNG"), {600, 257}, "jpeg"},
        {"a strip one pixel high keeps its pixel", encoded(filled(6000, 1, QImage::Format_RGB32, Qt::black), "PNG"),
         {600, 1}, "jpeg"},
    };
    for (const Case &c : cases) {
        const std::optional<QByteArray> fitted = FittedLogo::fit(c.file);
        // The lines below dereference the result, so an empty one has to end the test here.
        ASSERT_TRUE(fitted) << c.what;
        EXPECT_EQ(QImage::fromData(*fitted).size(), c.size) << c.what;
        EXPECT_EQ(formatOf(*fitted), c.format) << c.what;
    }
}

TEST(FittedLogo, whatIsNoPictureGivesNothing)
{
    // Forty bytes of this cover the PNG signature (8) and the header chunk (25) but no complete
    // pixel data.
    const QByteArray png = encoded(filled(50, 50, QImage::Format_RGB32, Qt::red), "PNG");
    EXPECT_FALSE(FittedLogo::fit(QByteArray()));
    EXPECT_FALSE(FittedLogo::fit("name,price\nCoffee,12.50\n"));
    // A picture cut off after its header is no picture either.
    EXPECT_FALSE(FittedLogo::fit(png.left(40)));
}

TEST(FittedLogo, aFileIsReadOffTheWindowsThreadAndItsFailureNamed)
{
    QTemporaryDir dir;
    const QString picture = dir.filePath(u"logo.png"_qs);
    {
        // The inner block closes the file, which flushes it before fromFile opens the path.
        QFile file(picture);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(encoded(filled(900, 300, QImage::Format_RGB32, Qt::cyan), "PNG"));
    }
    // The name ends in .png but the content is text: the content decides.
    const QString text = dir.filePath(u"notes.png"_qs);
    {
        QFile file(text);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a picture");
    }

    const FittedLogo fitted = await(FittedLogo::fromFile(picture));
    ASSERT_TRUE(fitted.bytes());
    EXPECT_EQ(QImage::fromData(*fitted.bytes()).size(), QSize(600, 200));
    EXPECT_FALSE(fitted.failure());

    const FittedLogo refused = await(FittedLogo::fromFile(text));
    EXPECT_FALSE(refused.bytes());
    EXPECT_EQ(refused.failure(), FittedLogo::Failure::notAnImage);

    // A path that was never created gives unreadable, which keeps it apart from a file that opens
    // but holds no picture.
    const FittedLogo missing = await(FittedLogo::fromFile(dir.filePath(u"gone.png"_qs)));
    EXPECT_FALSE(missing.bytes());
    EXPECT_EQ(missing.failure(), FittedLogo::Failure::unreadable);
}
