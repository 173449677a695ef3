#pragma once

#include "core/utils/share_host.h"

#include <QByteArray>
#include <QCoroTimer>
#include <QFile>
#include <QString>

#include <chrono>
#include <stdexcept>
#include <vector>

// The share sheet as a test plays it: it records what it was handed (and the file's bytes as
// they were then), and fails or waits as the test asks.
class FakeShareHost : public ShareHost
{
public:
    struct Shared
    {
        QString path, mimeType, subject;
        QByteArray bytes;
    };

    std::vector<Shared> shared;
    // When set, every share throws this text.
    QString failure;
    // While set, every share waits before it answers, so a test can see the busy state.
    bool hold = false;
    int waiting = 0;

    QCoro::Task<void> share(QString path, QString mimeType, QString subject) override
    {
        QFile file(path);
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        shared.push_back({path, mimeType, subject, bytes});
        ++waiting;
        while (hold) {
            auto paused = QCoro::sleepFor(std::chrono::milliseconds(5));
            co_await paused;
        }
        --waiting;
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
    }
};
