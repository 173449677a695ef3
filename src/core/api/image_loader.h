#pragma once

#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QString>

#include <chrono>
#include <memory>
#include <optional>

class AppScope;
class HttpClient;

// The limits one picture is fetched under.
struct ImageLoaderLimits
{
    // A bigger body is refused, read no further than this.
    qsizetype maxBytes = 5 * 1024 * 1024;
    // A picture taking longer than this in all is given up, however steadily it trickles in.
    std::chrono::milliseconds deadline{15000};
    // A decoded picture wider or higher than this is refused, so a small file cannot unpack
    // into a huge one.
    int maxEdge = 4096;
};

// Fetches the pictures of records (product images) from the addresses the server gave them:
// https only, plain http only to a loopback host, sent without the tenant's token or headers,
// within a size and a time limit. An address that cannot be used, a failed fetch or a body that
// is no picture all give nothing, and the caller shows its icon. Pictures fetched are kept in
// memory by address, a bounded number of them.
class ImageLoader
{
public:
    static constexpr int cacheSize = 200;

    explicit ImageLoader(ImageLoaderLimits limits = {});
    explicit ImageLoader(AppScope &scope);
    ~ImageLoader();

    const ImageLoaderLimits &limits() const { return m_limits; }

    QCoro::Task<std::optional<QImage>> load(QString address);
    // The picture of an address already fetched, without waiting.
    std::optional<QImage> cached(const QString &address) const;

    // Whether an address may be fetched at all: an absolute https address, or http to a loopback
    // host.
    static bool isFetchable(const QString &address);

private:
    void remember(const QString &address, const QImage &image);

    ImageLoaderLimits m_limits;
    std::shared_ptr<HttpClient> m_client;
    QHash<QString, QImage> m_cache;
    QList<QString> m_order;
};
