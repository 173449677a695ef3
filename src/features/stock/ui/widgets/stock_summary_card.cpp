#include "features/stock/ui/widgets/stock_summary_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

StockSummaryCard::StockSummaryCard(VIconData icon, const QString &label, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_label(label), m_color(AppTheme::of(this).colorScheme.primary)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void StockSummaryCard::setFigure(const QString &figure, const QColor &color)
{
    m_figure = figure;
    m_color = color;
    update();
}

QSize StockSummaryCard::sizeHint() const
{
    return {120, 96};
}

QSize StockSummaryCard::minimumSizeHint() const
{
    return {72, 96};
}

void StockSummaryCard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}

void StockSummaryCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    p.fillPath(frame, theme.mode.card);
    p.setPen(QPen(theme.mode.border, AppStroke::hairline));
    p.drawPath(frame);

    VIcons::paint(p, m_icon, QRectF(card.center().x() - 11, card.top() + 12, 22, 22), m_color);
    QFont figureFont = theme.textTheme.titleLarge.font();
    figureFont.setBold(true);
    p.setFont(figureFont);
    p.setPen(m_color);
    const QRectF figureBox(card.left() + 6, card.top() + 38, card.width() - 12, 28);
    p.drawText(figureBox, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(figureFont).elidedText(m_figure, Qt::ElideRight, figureBox.width()));
    const QFont labelFont = theme.textTheme.bodySmall.font();
    p.setFont(labelFont);
    p.setPen(theme.mode.text2);
    const QRectF labelBox(card.left() + 6, card.top() + 66, card.width() - 12, 20);
    p.drawText(labelBox, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(labelFont).elidedText(m_label, Qt::ElideRight, labelBox.width()));
}
