#include "features/products/ui/widgets/table_row.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>

TableRow::TableRow(const QStringList &cells, std::optional<QColor> color, QWidget *parent)
    : QWidget(parent), m_color(color)
{
    setObjectName(QStringLiteral("tableRow"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    for (int i = 0; i < cells.size(); ++i) {
        const bool last = i == cells.size() - 1;
        AppTextStyle style = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, last && color ? *color : QColor());
        style.weight = last ? 600 : 400;
        auto *cell = new VText(cells[i], style, this);
        cell->setObjectName(QStringLiteral("tableCell"));
        cell->setMaxLines(1);
        cell->setAlignment((i == 0 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter);
        row->addWidget(cell, 1);
        m_cells.append(cell);
    }
}

QStringList TableRow::cells() const
{
    QStringList texts;
    for (const VText *cell : m_cells)
        texts << cell->text();
    return texts;
}

void TableRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor line = AppTheme::of(this).colorScheme.outlineVariant;
    line.setAlphaF(0.15);
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
