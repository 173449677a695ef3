/*
 * Makes a whole row clickable and shades it from two flags, m_pressed and m_hovered, which the
 * event handlers set before asking for a repaint.
 */
#include "shared/widgets/catalogue_row.h"

#include "core/theme/app_theme.h"

#include <QMouseEvent>
#include <QPainter>

CatalogueRow::CatalogueRow(std::function<void()> onTap, QWidget *parent) : QWidget(parent), m_onTap(std::move(onTap))
{
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
}

void CatalogueRow::mousePressEvent(QMouseEvent *event)
{
    // Any other button pressed meanwhile clears the flag, so left down, right down, left up is no
    // tap.
    m_pressed = event->button() == Qt::LeftButton;
    update();
}

void CatalogueRow::mouseReleaseEvent(QMouseEvent *event)
{
    // Read before the flag is cleared. The action runs last, when the row no longer counts as
    // pressed.
    const bool tapped = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    update();
    if (tapped && m_onTap)
        m_onTap();
}

void CatalogueRow::cancelPress()
{
    // The release that follows finds no press and so runs no action.
    m_pressed = false;
    update();
}

void CatalogueRow::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QWidget::enterEvent(event);
}

void CatalogueRow::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void CatalogueRow::paintEvent(QPaintEvent *)
{
    if (!m_hovered && !m_pressed)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::of(this).mode.sunken);
    p.drawRoundedRect(QRectF(rect()), AppRadius::listItemBorder, AppRadius::listItemBorder);
}
