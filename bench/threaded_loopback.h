#pragma once

#include "tenant_server.h"

#include <QObject>
#include <QString>
#include <QThread>

// The server runs on a thread of its own with its own event loop, so that its work to answer
// does not fall on the thread that sends and is timed: the figures are the client's.
struct ThreadedLoopback
{
    QThread thread;
    QObject anchor;
    TenantServer *server = nullptr;
    DemoSignIn demo;
    QString token;
    ThreadedLoopback()
    {
        thread.start();
        anchor.moveToThread(&thread);
        QMetaObject::invokeMethod(
            &anchor,
            [this] {
                server = new TenantServer;
                demo = server->state().seedDemo();
                if (server->start(0) == 0)
                    qFatal("the loopback server did not start");
                ServerTenant *tenant = server->state().tenant(demo.subdomain);
                token = tenant->issueToken(tenant->users.front().id);
            },
            Qt::BlockingQueuedConnection);
    }
    ~ThreadedLoopback()
    {
        QMetaObject::invokeMethod(
            &anchor, [this] { delete server; }, Qt::BlockingQueuedConnection);
        thread.quit();
        thread.wait();
    }
};
