#include "shared/filters/saved_filter.h"

#include "core/db/sql_row.h"

namespace {
std::optional<qint64> optionalInteger(const SqlRow &row, QStringView column)
{
    if (isNull(row.value(column)))
        return std::nullopt;
    return row.integer(column);
}
} // namespace

SavedFilter::SavedFilter(QString id, QString name, std::optional<qint64> iconCodePoint,
                         std::optional<qint64> colorValue, QString filterJson, bool isPinned,
                         std::optional<DateTime> lastUsedAt)
    : m_id(std::move(id)), m_name(std::move(name)), m_iconCodePoint(iconCodePoint), m_colorValue(colorValue),
      m_filterJson(std::move(filterJson)), m_isPinned(isPinned), m_lastUsedAt(std::move(lastUsedAt))
{
}

SavedFilter SavedFilter::fromRow(const SqlRow &row)
{
    // A time past any calendar would not fit in microseconds; it reads as never used.
    constexpr qint64 maxSeconds = 8'640'000'000'000;
    std::optional<DateTime> lastUsedAt;
    if (const auto seconds = optionalInteger(row, u"last_used_at"); seconds && qAbs(*seconds) <= maxSeconds)
        lastUsedAt = DateTime::fromUnixSeconds(*seconds);
    return SavedFilter(row.text(u"id"), row.text(u"name"), optionalInteger(row, u"icon_code_point"),
                       optionalInteger(row, u"color_value"), row.text(u"filter_json"), row.integer(u"is_pinned") != 0,
                       lastUsedAt);
}

SavedFilterIcon SavedFilter::icon() const
{
    return SavedFilterIcon::find(m_iconCodePoint).value_or(SavedFilterIcon::presets().front());
}

std::optional<QColor> SavedFilter::color() const
{
    if (!m_colorValue)
        return std::nullopt;
    // Only the low 32 bits hold the colour: alpha, red, green, blue from the top byte down.
    return QColor::fromRgba(QRgb(quint32(*m_colorValue)));
}
