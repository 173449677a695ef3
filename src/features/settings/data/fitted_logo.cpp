/*
 * Turns a picture file into a small PNG or JPEG ready to be stored. fromFile() runs read() on a
 * worker thread, read() loads the file and passes its bytes to fit(), and fit() decodes, shrinks
 * and encodes them. The outcome travels back as one FittedLogo that holds either bytes or a
 * failure.
 */
#include "features/settings/data/fitted_logo.h"

#include <QBuffer>
#include <QCoroThread>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QThread>

#include <memory>

namespace {

// Looks at the pixels and not just the format: a picture with an alpha channel whose pixels are
// all opaque returns false and so becomes a JPEG.
bool hasTransparentPixel(const QImage &image)
{
    if (!image.hasAlphaChannel())
        return false;
    // The scan reads each line as QRgb values, which needs this 32-bit layout whatever the source
    // format was.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x)
            if (qAlpha(line[x]) < 255)
                return true;
    }
    return false;
}

} // namespace

std::optional<QByteArray> FittedLogo::fit(const QByteArray &fileBytes)
{
    QByteArray source = fileBytes;
    QBuffer input(&source);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // A phone photo keeps the orientation it was taken in.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;

    // A photo of 4000 by 3000 becomes 400 by 300, as the height is the tighter limit; one of 100
    // by 50 is left alone. A strip of 3000 by 2 would come to 600 by 0, which expandedTo() raises
    // to 600 by 1.
    if (image.width() > maxWidth || image.height() > maxHeight) {
        // A thin strip keeps at least one pixel across rather than vanishing.
        const QSize fitted = image.size().scaled(maxWidth, maxHeight, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        image = image.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    QByteArray out;
    QBuffer output(&out);
    output.open(QIODevice::WriteOnly);
    // JPEG has no alpha channel, so a picture with see-through parts has to go out as PNG.
    const bool written = hasTransparentPixel(image)
                             ? image.convertToFormat(QImage::Format_ARGB32).save(&output, "PNG")
                             : image.convertToFormat(QImage::Format_RGB32).save(&output, "JPG", jpegQuality);
    if (!written || out.isEmpty())
        return std::nullopt;
    return out;
}

FittedLogo FittedLogo::read(const QString &path)
{
    FittedLogo result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.m_failure = Failure::unreadable;
        return result;
    }
    const QByteArray bytes = file.readAll();
    // readAll() returns whatever it got before an error, so a file cut short is noticed only here.
    if (file.error() != QFileDevice::NoError) {
        result.m_failure = Failure::unreadable;
        return result;
    }
    result.m_bytes = fit(bytes);
    // An empty file ends here too, and so does a picture that decodes but cannot be encoded.
    if (!result.m_bytes)
        result.m_failure = Failure::notAnImage;
    return result;
}

QCoro::Task<FittedLogo> FittedLogo::fromFile(QString path)
{
    // Held by both the coroutine and the worker. The worker writes it, and it is read only after
    // the thread has ended.
    auto result = std::make_shared<FittedLogo>();
    std::unique_ptr<QThread> worker(QThread::create([path, result] { *result = read(path); }));
    worker->start();
    auto finished = qCoro(worker.get()).waitForFinished();
    co_await finished;
    // The finished signal comes shortly before the thread has really stopped, and destroying a
    // QThread that still runs aborts the program.
    worker->wait();
    co_return *result;
}
