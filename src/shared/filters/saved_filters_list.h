#pragma once

#include "shared/filters/saved_filter.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class QueryWatch;
class SavedFiltersRepository;

// The live, ordered presets of one screen for the signed-in user: the strip and the manage
// sheet follow it. It refreshes after every write to saved_filters; a failed query ends it with
// the error until the user changes, which starts it afresh.
class SavedFiltersList : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        std::vector<SavedFilter> filters;
        // False until the first list has arrived (the strip counts the list as empty until then).
        bool loaded = false;
        // Set when a query failed; the list then no longer follows changes.
        std::optional<QString> error;
    };

    SavedFiltersList(SavedFiltersRepository &repository, QString screenKey, std::optional<qint64> userServerId,
                     QObject *parent = nullptr);
    ~SavedFiltersList() override;

    const QString &screenKey() const { return m_screenKey; }
    const State &state() const { return m_state; }

    // Follows another user's presets, from a fresh, loading state.
    void setUserServerId(std::optional<qint64> userServerId);

signals:
    void changed();

private:
    void start();
    void setState(State state);

    SavedFiltersRepository &m_repository;
    QString m_screenKey;
    std::optional<qint64> m_userServerId;
    State m_state;
    std::unique_ptr<QueryWatch> m_watch;
    // Results of a watch that has since been replaced or ended are dropped.
    quint64 m_generation = 0;
};
