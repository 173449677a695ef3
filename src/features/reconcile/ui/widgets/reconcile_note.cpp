/*
 * Shows a short message as an icon beside an optional heading and a text, and paints a rounded
 * panel behind them from the same single colour.
 */
#include "features/reconcile/ui/widgets/reconcile_note.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

ReconcileNote::ReconcileNote(VIconData icon, const QColor &color, const std::optional<QString> &heading,
                             const QString &text, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 10, 12, 10);
    row->setSpacing(10);
    row->addWidget(new VIcon(icon, 20, color, this), 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    // Without a heading m_heading stays null, so callers of heading() have to check it. An empty
    // string still counts as a heading and gets its label.
    if (heading) {
        m_heading =
            new VText(*heading, AppTextStyle::fromMetrics(AppTypeScale::labelLarge, color).withWeight(700), this);
        texts->addWidget(m_heading);
    }
    m_text = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, color), this);
    texts->addWidget(m_text);
    row->addLayout(texts, 1);
}

void ReconcileNote::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool dark = AppTheme::brightnessOf(this) == Brightness::Dark;
    QColor tint = m_color;
    tint.setAlphaF(dark ? 0.18 : 0.09);
    QColor edge = m_color;
    edge.setAlphaF(0.45);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(tint);
    // Moving the outline in by half a pixel keeps the one-pixel border inside the widget: at a
    // width of 200 its centre runs from 0.5 to 199.5, where on the very edge half of it would be
    // clipped.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
}
