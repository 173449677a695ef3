/*
 * Paints a fixed-size tinted square with a centred icon, both from the one colour given at
 * construction, and maps status strings to icons for callers that show a status.
 */
#include "features/stock_take/ui/widgets/stock_take_status_square.h"

#include "core/theme/design_constants.h"

#include <QPainter>

StockTakeStatusSquare::StockTakeStatusSquare(VIconData icon, const QColor &color, int edge, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_color(color), m_edge(edge)
{
    setFixedSize(edge, edge);
}

// Matching is exact and case-sensitive; an unknown or empty status falls through to the inventory
// icon.
VIconData StockTakeStatusSquare::iconOf(const QString &status)
{
    if (status == u"draft")
        return VIcons::edit;
    if (status == u"in_progress")
        return VIcons::clock;
    if (status == u"completed")
        return VIcons::check;
    if (status == u"cancelled")
        return VIcons::block;
    return VIcons::inventory;
}

void StockTakeStatusSquare::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor tint = m_color;
    tint.setAlphaF(0.12f);
    painter.setPen(Qt::NoPen);
    painter.setBrush(tint);
    painter.drawRoundedRect(QRectF(rect()), AppRadius::largeTile, AppRadius::largeTile);
    // The icon takes half the edge: for an edge of 40 it is 20 wide and starts at 10, 10.
    const qreal icon = m_edge * 0.5;
    const QRectF box((m_edge - icon) / 2, (m_edge - icon) / 2, icon, icon);
    VIcons::paint(painter, m_icon, box, m_color);
}
