/*
 * Lays the titles out as one-line cells of equal stretch and paints the band behind them. Margins
 * and spacing are the same as in TableRow, so titles and cells of the same count line up; change
 * them in both.
 */
#include "features/products/ui/widgets/table_header.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>

TableHeader::TableHeader(const QStringList &titles, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tableHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);
    row->setSpacing(8);
    AppTextStyle style = AppTextStyle::sans(10, 700, AppTheme::of(this).colorScheme.onSurfaceVariant);
    style.letterSpacing = 0.3;
    for (int i = 0; i < titles.size(); ++i) {
        auto *cell = new VText(titles[i], style, this);
        cell->setObjectName(QStringLiteral("tableTitle"));
        cell->setMaxLines(1);
        cell->setAlignment((i == 0 ? Qt::AlignLeading : Qt::AlignTrailing) | Qt::AlignVCenter);
        row->addWidget(cell, 1);
    }
}

void TableHeader::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const AppTheme &theme = AppTheme::of(this);
    QColor band = QColor(0xF9, 0xFA, 0xFB);
    // The dark band is the surface colour at half opacity, so what lies behind shows through; the
    // light one is opaque.
    if (AppTheme::brightnessOf(this) == Brightness::Dark) {
        band = theme.colorScheme.surface;
        band.setAlphaF(0.5);
    }
    p.fillRect(rect(), band);
}
