/*
 * Builds one column per figure, a value label over its caption, and keeps the value labels in the
 * order the figures were given, so a report fills them by index through values(). Colours, fonts
 * and padding are read once, in the constructor, and are not applied again here if the theme
 * changes.
 */
#include "features/reports/ui/widgets/report_summary_row.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

ReportSummaryRow::ReportSummaryRow(std::vector<Figure> figures, QWidget *parent) : QWidget(parent)
{
    const AppTheme &theme = AppTheme::of(parent);
    const Brightness brightness = AppTheme::brightnessOf(parent);
    auto *row = new QHBoxLayout(this);
    const int side = int(ResponsiveContext::contentPadding(parent));
    row->setContentsMargins(side, 12, side, 12);
    row->setSpacing(8);
    for (std::size_t i = 0; i < figures.size(); ++i) {
        const Figure &figure = figures[i];
        // A figure's own colour wins over its tone. Otherwise primary comes from the colour
        // scheme, blue from the info pair by brightness, and what is left, green, from the accent
        // pair.
        const QColor color = figure.color              ? *figure.color
                             : figure.tone == Tone::primary ? theme.colorScheme.primary
                             : figure.tone == Tone::blue  ? AppColors::pick(brightness, AppColors::info, AppColors::infoBright)
                                                          : AppColors::pick(brightness, AppColors::accentDeep, AppColors::accentBright);
        auto *cell = new QVBoxLayout;
        cell->setSpacing(2);
        // Shows 0 until the report sets the value. The object name carries the figure's index,
        // reportFigure0 for the first.
        auto *value = new QLabel(u"0"_qs, this);
        value->setObjectName(u"reportFigure%1"_qs.arg(i));
        value->setAlignment(Qt::AlignHCenter);
        value->setTextFormat(Qt::PlainText);
        value->setFont(AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700).font());
        QPalette valuePalette = value->palette();
        valuePalette.setColor(QPalette::WindowText, color);
        value->setPalette(valuePalette);
        auto *label = new QLabel(figure.label, this);
        label->setAlignment(Qt::AlignHCenter);
        label->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font());
        QPalette labelPalette = label->palette();
        labelPalette.setColor(QPalette::WindowText, theme.mode.text2);
        label->setPalette(labelPalette);
        cell->addWidget(value);
        cell->addWidget(label);
        row->addLayout(cell, 1);
        m_values.push_back(value);
    }
}
