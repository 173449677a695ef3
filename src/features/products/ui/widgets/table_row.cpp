/*
 * Builds one line of cells from plain strings and paints a hairline under it. The labels keep the
 * direction marks put around the figures, and cells() takes them out again, so callers read plain
 * strings.
 */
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
        // Figures read left to right in both layouts: "-3" must not turn into "3-" in Arabic.
        const QString text = i == 0 ? cells[i] : QChar(0x2066) + cells[i] + QChar(0x2069);
        auto *cell = new VText(text, style, this);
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
    for (const VText *cell : m_cells) {
        QString text = cell->text();
        // U+2066 opens a left-to-right isolate and U+2069 closes it; the constructor puts the pair
        // around each cell but the first.
        text.remove(QChar(0x2066)).remove(QChar(0x2069));
        texts << text;
    }
    return texts;
}

void TableRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor line = AppTheme::of(this).colorScheme.outlineVariant;
    line.setAlphaF(0.15);
    p.setPen(QPen(line, 1));
    // A pen 1 wide is centred on its path, so at height 40 the line at 39.5 fills 39 to 40 and is
    // not cut off.
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}
