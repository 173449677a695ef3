/*
 * Builds a small column of one-line texts on an outlined card: the label, the coloured value and,
 * only when there is something to say, a footnote. The constructor lays everything out once; the
 * getters read the texts back from the widgets themselves.
 */
#include "features/products/ui/widgets/metric_card.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QPainter>
#include <QVBoxLayout>

MetricCard::MetricCard(const QString &label, const QString &value, const QString &caption, const QColor &color,
                       const std::optional<QString> &secondValue, QWidget *parent)
    : OutlinedCard(parent), m_color(color),
      m_value(new VText(value, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, color), this))
{
    setObjectName(QStringLiteral("metricCard"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(2);
    auto *title = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), this);
    title->setObjectName(QStringLiteral("metricLabel"));
    title->setMaxLines(1);
    column->addWidget(title);
    AppTextStyle valueStyle = AppTextStyle::fromMetrics(AppTypeScale::titleMedium, color);
    valueStyle.weight = 800;
    m_value->setTextStyle(valueStyle);
    m_value->setObjectName(QStringLiteral("metricValue"));
    m_value->setMaxLines(1);
    column->addWidget(m_value);
    // A second value that is present but empty still wins over the caption, so the card then has
    // no footnote at all.
    const QString under = secondValue ? *secondValue : caption;
    if (!under.isEmpty()) {
        m_footnote = new VText(under, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), this);
        m_footnote->setObjectName(QStringLiteral("metricFootnote"));
        m_footnote->setMaxLines(1);
        column->addWidget(m_footnote);
    }
    column->addStretch(1);
}

QString MetricCard::value() const
{
    return m_value->text();
}

QString MetricCard::footnote() const
{
    // The pointer stays null when the constructor made no footnote, hence the check.
    return m_footnote ? m_footnote->text() : QString();
}
