#pragma once

#include "core/utils/share_host.h"

#include <QByteArray>
#include <QCoroTimer>
#include <QFile>
#include <QString>

#include <chrono>
#include <stdexcept>
#include <vector>

// The share sheet as a test plays it: it records what it was handed (and the files' bytes as
// they were then), and fails or waits as the test asks.
class FakeShareHost : public ShareHost
{
public:
    struct File
    {
        QString path, mimeType;
        QByteArray bytes;
    };
    // One share; path, mimeType and bytes are those of its first file.
    struct Shared
    {
        QString path, mimeType, subject;
        QByteArray bytes;
        QString text;
        std::vector<File> files;
    };

    std::vector<Shared> shared;
    // When set, every share throws this text.
    QString failure;
    // While set, every share waits before it answers, so a test can see the busy state.
    bool hold = false;
    int waiting = 0;

    QCoro::Task<void> share(ShareRequest request) override
    {
        Shared record{{}, {}, request.subject, {}, request.text, {}};
        for (const SharedFile &file : request.files) {
            QFile opened(file.path);
            record.files.push_back(
                {file.path, file.mimeType, opened.open(QIODevice::ReadOnly) ? opened.readAll() : QByteArray()});
        }
        if (!record.files.empty()) {
            record.path = record.files.front().path;
            record.mimeType = record.files.front().mimeType;
            record.bytes = record.files.front().bytes;
        }
        shared.push_back(std::move(record));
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
