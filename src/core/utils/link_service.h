#pragma once

#include <QUrl>

#include <memory>

class AppScope;

// What opens a link outside the application (the system's browser or mail program).
class LinkHost
{
public:
    virtual ~LinkHost() = default;
    virtual bool canOpen(const QUrl &url) const = 0;
    virtual void open(const QUrl &url) = 0;
};

// The one way the application opens a link, kept for the scope: the start-up gives it the
// system's opener, a test gives it a fake, so no test opens anything.
class LinkService
{
public:
    explicit LinkService(AppScope &) {}

    void setHost(std::shared_ptr<LinkHost> host) { m_host = std::move(host); }
    const std::shared_ptr<LinkHost> &host() const { return m_host; }

    // Parses the address and opens it when the host can; otherwise nothing happens. Only web
    // and mail addresses are handed on: a link never starts a program or opens a local file.
    bool open(const QString &address);
    static bool isOpenable(const QUrl &url);

private:
    std::shared_ptr<LinkHost> m_host;
};
