#pragma once

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// The contact list's role filter, kept for the process: "customer", "supplier", "employee", or
// none for every contact.
class ContactTypeFilter : public QObject
{
    Q_OBJECT

public:
    explicit ContactTypeFilter(AppScope &) {}

    const std::optional<QString> &type() const { return m_type; }
    void setType(const std::optional<QString> &type);
    // What a role chip does: its role, or none again when it was the one chosen.
    void toggle(const QString &type);

signals:
    void changed(const std::optional<QString> &type);

private:
    std::optional<QString> m_type;
};
