#pragma once

#include <QCoroTask>
#include <QString>

#include <memory>
#include <stdexcept>

#include "core/utils/share_host.h"

class AppScope;

// There is no way to hand a file over: the application was started without a share host.
class NoShareHost : public std::runtime_error
{
public:
    NoShareHost() : std::runtime_error("No way to share files is available") {}
};

// The one way files leave the application, kept for the scope: the start-up gives it the
// desktop's "Save as…", a test gives it a fake, so no screen makes a host of its own.
class ShareService
{
public:
    explicit ShareService(AppScope &) {}

    void setHost(std::shared_ptr<ShareHost> host) { m_host = std::move(host); }
    const std::shared_ptr<ShareHost> &host() const { return m_host; }
    // The host for one share, held by the caller until the share is done, so a host replaced
    // meanwhile is not destroyed under it. Throws NoShareHost when there is none.
    std::shared_ptr<ShareHost> requireHost() const;

    // Offers the written file through the host; throws NoShareHost, or what the host throws.
    QCoro::Task<void> share(QString path, QString mimeType, QString subject);
    // Offers several written files at once, the same way.
    QCoro::Task<void> share(ShareRequest request);

private:
    std::shared_ptr<ShareHost> m_host;
};
