#pragma once

#include <QString>

#include <stdexcept>

// A write or read named a record that has no row here: nothing was written and nothing queued.
class RecordNotFound : public std::runtime_error
{
public:
    RecordNotFound(const QString &kind, const QString &id)
        : std::runtime_error((kind + QStringLiteral(" not found: ") + id).toStdString()), m_kind(kind), m_id(id)
    {
    }
    const QString &kind() const { return m_kind; }
    const QString &id() const { return m_id; }

private:
    QString m_kind;
    QString m_id;
};
