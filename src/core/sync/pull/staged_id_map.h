#pragma once

#include <QHash>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

// A server-id-to-local-id map as a transaction sees it: the service's map when the transaction
// began plus what the transaction added. What a rolled-back savepoint added is withdrawn at once;
// the rest reaches the service's map only when the whole transaction committed, so a map never
// names a row that a rollback took away.
class StagedIdMap
{
public:
    explicit StagedIdMap(QHash<QString, QString> committed) : m_committed(std::move(committed)) {}

    std::optional<QString> value(const QString &serverId) const
    {
        if (const auto it = m_added.constFind(serverId); it != m_added.constEnd())
            return *it;
        if (const auto it = m_committed.constFind(serverId); it != m_committed.constEnd())
            return *it;
        return std::nullopt;
    }

    void insert(const QString &serverId, const QString &localId)
    {
        QString &slot = m_added[serverId];
        m_log.emplace_back(serverId, slot.isNull() ? std::nullopt : std::optional<QString>(slot));
        slot = localId;
    }

    // Where a savepoint began; rollbackTo withdraws what was added since.
    size_t mark() const { return m_log.size(); }
    void rollbackTo(size_t mark)
    {
        while (m_log.size() > mark) {
            auto &[serverId, previous] = m_log.back();
            if (previous)
                m_added.insert(serverId, *previous);
            else
                m_added.remove(serverId);
            m_log.pop_back();
        }
    }

    // What the committed transaction added, into the service's map. The copy of that map is
    // let go first: held on, it would make the service's map copy itself whole on its next
    // insertion, once per page.
    void commitInto(QHash<QString, QString> &target)
    {
        m_committed = {};
        m_log.clear();
        for (auto it = m_added.constBegin(); it != m_added.constEnd(); ++it)
            target.insert(it.key(), it.value());
    }

private:
    QHash<QString, QString> m_committed;
    QHash<QString, QString> m_added;
    std::vector<std::pair<QString, std::optional<QString>>> m_log;
};
