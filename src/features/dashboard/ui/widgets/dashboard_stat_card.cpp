/*
 * Lays out one figure in three rows and fills them from a StatItem. The constructor builds the
 * widgets once; after that setItem() is what changes them, passing the item's change and series
 * through the static helpers to decide what is visible and in which colour. The change feeds both
 * the arrow text and the sparkline's colour, so the two agree.
 */
#include "features/dashboard/ui/widgets/dashboard_stat_card.h"

#include "features/dashboard/ui/widgets/dashboard_colors.h"
#include "features/dashboard/ui/widgets/mini_sparkline.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

DashboardStatCard::DashboardStatCard(QWidget *parent) : VCard(nullptr, parent)
{
    setPadding(QMargins(14, 14, 14, 12));
    setMinimumHeight(minHeight);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *top = new QHBoxLayout;
    top->setSpacing(8);
    m_tile = new VIconTile(32, 16, VIconTileTone::paper, body);
    top->addWidget(m_tile);
    m_label = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), body);
    m_label->setObjectName(u"statLabel"_qs);
    m_label->setThemedColor(AppColors::muted, AppColors::darkInk2);
    m_label->setMaxLines(1);
    // With an ignored width hint a long label cannot widen the card; it gets whatever the stretch
    // leaves beside the tile.
    m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    top->addWidget(m_label, 1);
    column->addLayout(top);

    auto *middle = new QHBoxLayout;
    middle->setSpacing(4);
    m_value = new VMonoText(QString(), VMonoSize::stat, body);
    m_value->setObjectName(u"statValue"_qs);
    m_value->setFontWeight(700);
    m_value->setMaxLines(1);
    m_value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    middle->addWidget(m_value, 1, Qt::AlignBottom);
    m_suffix = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
    m_suffix->setObjectName(u"statSuffix"_qs);
    m_suffix->setThemedColor(AppColors::muted, AppColors::darkInk2);
    m_suffix->setMaxLines(1);
    middle->addWidget(m_suffix, 0, Qt::AlignBottom);
    column->addLayout(middle);

    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(4);
    m_delta = new VText(QString(), AppTextStyle::mono(11, 600), body);
    m_delta->setObjectName(u"statDelta"_qs);
    m_delta->setMaxLines(1);
    bottom->addWidget(m_delta, 0, Qt::AlignVCenter);
    bottom->addStretch(1);
    m_sparkline = new MiniSparkline(body);
    m_sparkline->setObjectName(u"statSparkline"_qs);
    bottom->addWidget(m_sparkline, 0, Qt::AlignBottom);
    column->addLayout(bottom);
    setChild(body);
    // Starts from the empty item, which hides the suffix, change and sparkline until a real one is
    // set.
    setItem({});
}

// Each optional part is shown or hidden anew on every call, so nothing of the former item remains
// when a card is reused.
void DashboardStatCard::setItem(StatItem item)
{
    m_item = std::move(item);
    m_tile->setTone(m_item.tone);
    m_tile->setDsIcon(m_item.icon);
    m_label->setText(m_item.label.toUpper());
    setAccessibleName(m_item.label);
    m_value->setText(m_item.value);
    m_suffix->setText(m_item.suffix.value_or(QString()));
    m_suffix->setVisible(m_item.suffix && !m_item.suffix->isEmpty());
    const std::optional<VStatDelta> delta = deltaOf(m_item.delta);
    m_delta->setVisible(delta.has_value());
    if (delta) {
        const QColor tint = delta->direction == VStatDeltaDirection::up ? DashboardColors::rising : DashboardColors::falling;
        // The same tint serves the light and the dark theme.
        m_delta->setThemedColor(tint, tint);
        m_delta->setText(deltaText(*delta));
    }
    const bool drawn = showsSparkline(m_item.series);
    m_sparkline->setVisible(drawn);
    // The series is dereferenced only when drawn is true, which showsSparkline() gives only for a
    // series that is present.
    m_sparkline->setSeries(drawn ? *m_item.series : std::vector<double>{}, sparklineColor(m_item.delta));
    setOnTap(m_item.onTap);
}

std::optional<VStatDelta> DashboardStatCard::deltaOf(const std::optional<double> &delta)
{
    // NaN compares unequal to 0 and needs its own test. The test is on the unrounded figure, so
    // 0.04 still counts as a change and reads "0.0%".
    if (!delta || *delta == 0 || std::isnan(*delta))
        return std::nullopt;
    return VStatDelta{QString::number(std::abs(*delta), 'f', 1) + u'%',
                      *delta > 0 ? VStatDeltaDirection::up : VStatDeltaDirection::down};
}

bool DashboardStatCard::showsSparkline(const std::optional<std::vector<double>> &series)
{
    // An empty series gives false, as does {0, 0}, while {0, 0, 3} gives true.
    return series && std::any_of(series->begin(), series->end(), [](double v) { return v > 0; });
}

QColor DashboardStatCard::sparklineColor(const std::optional<double> &delta)
{
    // A missing change, 0 and NaN all fail the comparison and take the ordinary colour.
    return delta && *delta < 0 ? DashboardColors::falling : DashboardColors::sparkline;
}

QString DashboardStatCard::deltaText(const VStatDelta &delta)
{
    // deltaOf() has dropped the sign, so the arrow alone tells the direction.
    return (delta.direction == VStatDeltaDirection::up ? u"▲ "_qs : u"▼ "_qs) + delta.text;
}
