/*
 * Shows a return's total as a label and a figure on a rounded card tinted with the theme's primary
 * colour. The tint is looked up on each paint, while the figure holds a colour set on it, which
 * changeEvent must renew. Both texts are given at construction and read back from the child
 * widgets.
 */
#include "features/returns/ui/widgets/return_total_card.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

ReturnTotalCard::ReturnTotalCard(const QString &label, const QString &amount, QWidget *parent)
    : QWidget(parent), m_label(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this)),
      m_amount(new VMonoText(amount, VMonoSize::lg, this))
{
    setObjectName(QStringLiteral("returnTotalCard"));
    auto *line = new QHBoxLayout(this);
    line->setContentsMargins(16, 14, 16, 14);
    line->setSpacing(12);
    m_label->setObjectName(QStringLiteral("returnTotalLabel"));
    m_amount->setObjectName(QStringLiteral("returnTotalAmount"));
    m_amount->setFontWeight(700);
    m_amount->setColor(AppTheme::of(this).colorScheme.primary);
    // The label takes the spare width, which pushes the amount to the end of the card.
    line->addWidget(m_label, 1, Qt::AlignVCenter);
    line->addWidget(m_amount, 0, Qt::AlignVCenter);
}

QString ReturnTotalCard::label() const
{
    return m_label->text();
}

QString ReturnTotalCard::amount() const
{
    return m_amount->text();
}

void ReturnTotalCard::paintEvent(QPaintEvent *)
{
    const QColor primary = AppTheme::of(this).colorScheme.primary;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Inset by half a pixel so that a thin outline stays within the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::card, AppRadius::card);
    painter.fillPath(shape, AppColors::withOpacity(primary, 0.08));
    painter.setPen(QPen(AppColors::withOpacity(primary, 0.3), AppStroke::hairline));
    painter.drawPath(shape);
}

void ReturnTotalCard::changeEvent(QEvent *event)
{
    // The primary colour is the theme's; a switch of theme repaints the tint and the figure.
    if (event->type() == QEvent::PaletteChange)
        m_amount->setColor(AppTheme::of(this).colorScheme.primary);
    // Qt's own handler schedules the repaint on a palette change, so the tint needs no update()
    // here.
    QWidget::changeEvent(event);
}
