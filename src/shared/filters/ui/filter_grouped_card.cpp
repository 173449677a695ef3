#include "shared/filters/ui/filter_grouped_card.h"

#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal cornerRadius = 14;
}

FilterGroupedCard::FilterGroupedCard(const QList<QWidget *> &children, QWidget *parent)
    : QFrame(parent), m_layout(new QVBoxLayout(this))
{
    setObjectName(QStringLiteral("filterGroupedCard"));
    m_layout->setContentsMargins(1, 1, 1, 1);
    m_layout->setSpacing(0);
    for (QWidget *child : children)
        addRow(child);
}

void FilterGroupedCard::addRow(QWidget *row)
{
    m_layout->addWidget(row);
}

void FilterGroupedCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius, cornerRadius);
    p.fillPath(path, theme.colorScheme.surface);
    p.setPen(QPen(theme.colorScheme.outlineVariant, 1));
    p.drawPath(path);
}
