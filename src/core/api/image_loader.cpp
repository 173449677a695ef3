/*
 * Fetches pictures through an HTTP client of its own and keeps the decoded images by address. A
 * load answers from the cache first, then checks the address, fetches, checks the picture's size
 * and only then decodes and remembers it. The cache map and the order list hold the same
 * addresses, and the list decides which one goes first.
 */
#include "core/api/image_loader.h"

#include "core/api/host_names.h"
#include "core/api/http_client.h"
#include "core/api/http_request.h"
#include "core/api/http_response.h"

#include <QBuffer>
#include <QImageReader>
#include <QLoggingCategory>
#include <QUrl>

ImageLoader::ImageLoader(ImageLoaderLimits limits) : m_limits(limits)
{
    // A client of its own, with no base address and no headers: nothing of the sign-in can
    // travel with a picture request, whatever host the address names.
    HttpClientOptions options;
    options.connectTimeout = m_limits.deadline;
    options.receiveTimeout = m_limits.deadline;
    options.deadline = m_limits.deadline;
    options.maxBodyBytes = m_limits.maxBytes;
    m_client = std::make_shared<HttpClient>(options);
}

ImageLoader::ImageLoader(AppScope &) : ImageLoader(ImageLoaderLimits{}) {}

ImageLoader::~ImageLoader() = default;

bool ImageLoader::isFetchable(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    // Strict parsing leaves a malformed address invalid instead of repairing it.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    return url.scheme() == u"http" && HostNames::isLoopback(url.host());
}

std::optional<QImage> ImageLoader::cached(const QString &address) const
{
    const auto it = m_cache.constFind(address);
    return it == m_cache.constEnd() ? std::nullopt : std::optional<QImage>(*it);
}

QCoro::Task<std::optional<QImage>> ImageLoader::load(QString address)
{
    if (auto hit = cached(address))
        co_return hit;
    if (!isFetchable(address))
        co_return std::nullopt;
    // The client may be replaced while this waits; the request keeps the one it started on.
    std::shared_ptr<HttpClient> client = m_client;
    HttpResponse reply;
    try {
        auto fetched = client->get(address);
        reply = co_await fetched;
    } catch (const std::exception &e) {
        qInfo().noquote() << "ImageLoader: fetch failed:" << e.what();
        co_return std::nullopt;
    }
    QBuffer buffer(&reply.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // The size is asked before the pixels are decoded. A picture whose size the reader cannot tell
    // is refused too, and at the default limit so is one of 5000 by 10.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > m_limits.maxEdge || size.height() > m_limits.maxEdge)
        co_return std::nullopt;
    QImage image = reader.read();
    if (image.isNull())
        co_return std::nullopt;
    remember(address, image);
    co_return image;
}

void ImageLoader::remember(const QString &address, const QImage &image)
{
    // Two loads of one address can overlap; listing it twice would evict it early.
    if (!m_cache.contains(address))
        m_order.append(address);
    m_cache.insert(address, image);
    // The 201st address pushes out the first one added; a cache hit does not renew an address's
    // place.
    while (m_order.size() > cacheSize)
        m_cache.remove(m_order.takeFirst());
}
