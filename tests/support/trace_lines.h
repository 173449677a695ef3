#pragma once

#include "core/sync/debug/sync_trace.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <vector>

// Every line the trace has written so far, oldest first, read back from its files.
inline std::vector<nlohmann::ordered_json> traceLines(SyncTrace &trace)
{
    trace.flush();
    std::vector<nlohmann::ordered_json> lines;
    for (const QFileInfo &file : trace.listFiles()) {
        QFile in(file.filePath());
        if (!in.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : in.readAll().split('\n'))
            if (!line.trimmed().isEmpty())
                lines.push_back(nlohmann::ordered_json::parse(line.toStdString()));
    }
    return lines;
}
