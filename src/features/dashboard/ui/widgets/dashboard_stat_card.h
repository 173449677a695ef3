#pragma once

#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_stat_delta.h"

#include <functional>
#include <optional>
#include <vector>

class MiniSparkline;
class VIconTile;
class VMonoText;
class VText;

// What one figure card shows; the value comes formatted.
struct StatItem
{
    VIconData icon = VIcons::cash;
    VIconTileTone tone = VIconTileTone::paper;
    QString label;
    QString value;
    std::optional<QString> suffix;
    // Per cent against the day before.
    std::optional<double> delta;
    std::optional<std::vector<double>> series;
    std::function<void()> onTap;
};

// One figure of the dashboard, tappable as a whole: its icon tile and label in capitals, the
// value in large figures with the currency after it, and under them the change against the day
// before and the last days as a sparkline (teal, brick red when the figure fell).
class DashboardStatCard : public VCard
{
    Q_OBJECT

public:
    static constexpr int minHeight = 120;

    explicit DashboardStatCard(QWidget *parent = nullptr);

    const StatItem &item() const { return m_item; }
    void setItem(StatItem item);

    // No change is shown for none or exactly 0; else its size with one decimal and a per-cent
    // sign (-12.46 gives "12.5%"), up above 0 and down below.
    static std::optional<VStatDelta> deltaOf(const std::optional<double> &delta);
    // A series is drawn only when one of its values is above 0.
    static bool showsSparkline(const std::optional<std::vector<double>> &series);
    static QColor sparklineColor(const std::optional<double> &delta);
    // "▲ 12.5%" or "▼ 12.5%".
    static QString deltaText(const VStatDelta &delta);

    VText *deltaLabel() const { return m_delta; }
    MiniSparkline *sparkline() const { return m_sparkline; }
    VText *suffixLabel() const { return m_suffix; }
    VMonoText *valueLabel() const { return m_value; }

private:
    StatItem m_item;
    VIconTile *m_tile;
    VText *m_label;
    VMonoText *m_value;
    VText *m_suffix;
    VText *m_delta;
    MiniSparkline *m_sparkline;
};
