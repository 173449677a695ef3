#pragma once

#include "core/db/date_time.h"
#include "shared/filters/saved_filter_icon.h"

#include <QColor>
#include <QString>

#include <optional>

class SqlRow;

// One saved filter preset as the screens see it. The screen key, the user and the creation and
// change times stay in the table.
class SavedFilter
{
public:
    SavedFilter(QString id, QString name, std::optional<qint64> iconCodePoint, std::optional<qint64> colorValue,
                QString filterJson, bool isPinned, std::optional<DateTime> lastUsedAt);

    // A row of saved_filters.
    static SavedFilter fromRow(const SqlRow &row);

    const QString &id() const { return m_id; }
    const QString &name() const { return m_name; }
    const std::optional<qint64> &iconCodePoint() const { return m_iconCodePoint; }
    const std::optional<qint64> &colorValue() const { return m_colorValue; }
    // The screen's filter state as JSON text; the store never looks inside it.
    const QString &filterJson() const { return m_filterJson; }
    bool isPinned() const { return m_isPinned; }
    const std::optional<DateTime> &lastUsedAt() const { return m_lastUsedAt; }

    // The preset icon of the stored code point; the filter icon when there is none or it is unknown.
    SavedFilterIcon icon() const;
    // The stored 32-bit ARGB value as a colour; none when no colour was chosen.
    std::optional<QColor> color() const;

private:
    QString m_id;
    QString m_name;
    std::optional<qint64> m_iconCodePoint;
    std::optional<qint64> m_colorValue;
    QString m_filterJson;
    bool m_isPinned = false;
    std::optional<DateTime> m_lastUsedAt;
};
