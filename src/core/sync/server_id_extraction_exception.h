#pragma once

#include <QString>

#include <optional>
#include <stdexcept>

// A creation was accepted but its reply holds no usable server id; the queue row stays pending.
class ServerIdExtractionException : public std::runtime_error
{
public:
    ServerIdExtractionException(QString entityType, QString localId, std::optional<QString> responsePreview);

    const QString &entityType() const { return m_entityType; }
    const QString &localId() const { return m_localId; }
    const std::optional<QString> &responsePreview() const { return m_preview; }
    // "ServerIdExtractionException(type/id): no id in response body — row kept pending. Preview: …"
    QString text() const;

private:
    QString m_entityType, m_localId;
    std::optional<QString> m_preview;
};
