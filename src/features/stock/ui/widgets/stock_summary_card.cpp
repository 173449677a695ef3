/*
 * Paints one summary card by hand: a rounded frame, then an icon, a one-line figure and a label of
 * up to two lines, stacked at fixed offsets from the card's top. setFigure stores the figure and
 * its colour and asks for a repaint; paintEvent reads them back, takes the fonts and the other
 * colours from the theme at that moment, and gets the label's text from labelLines, which wraps it
 * for the widget's current width. The offsets rely on the height of 96 that both size hints
 * return.
 */
#include "features/stock/ui/widgets/stock_summary_card.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {
// The label's room runs from 60 to 60 + 2 * 16 = 92, just inside the height of 96; a taller or a
// third line needs more height in both size hints.
constexpr int labelTop = 60;
constexpr int labelLineHeight = 16;
constexpr int labelMaxLines = 2;
constexpr int sideInset = 6;
} // namespace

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
    // The half pixel inset keeps a border one pixel wide from being cut at the widget's edge.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    p.fillPath(frame, theme.mode.card);
    p.setPen(QPen(theme.mode.border, AppStroke::hairline));
    p.drawPath(frame);

    VIcons::paint(p, m_icon, QRectF(card.center().x() - 11, card.top() + 10, 22, 22), m_color);
    QFont figureFont = theme.textTheme.titleLarge.font();
    figureFont.setBold(true);
    p.setFont(figureFont);
    p.setPen(m_color);
    const QRectF figureBox(card.left() + sideInset, card.top() + 34, card.width() - 2 * sideInset, 26);
    p.drawText(figureBox, Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetricsF(figureFont).elidedText(m_figure, Qt::ElideRight, figureBox.width()));
    p.setFont(theme.textTheme.bodySmall.font());
    p.setPen(theme.mode.text2);
    const QStringList lines = labelLines();
    // One line sits in the middle of the two lines' room.
    qreal top = card.top() + labelTop + (labelMaxLines - lines.size()) * labelLineHeight / 2.0;
    for (const QString &line : lines) {
        p.drawText(QRectF(card.left() + sideInset, top, card.width() - 2 * sideInset, labelLineHeight),
                   Qt::AlignCenter | Qt::TextSingleLine, line);
        top += labelLineHeight;
    }
}

QStringList StockSummaryCard::labelLines() const
{
    const QFont font = AppTheme::of(this).textTheme.bodySmall.font();
    // The extra 1 is the two half pixels paintEvent takes off the sides, so both work with the
    // same width: a widget 120 wide gives 107 in either place.
    const qreal width = std::max(0, this->width() - 2 * sideInset - 1);
    QTextLayout layout(m_label, font);
    QTextOption option(Qt::AlignCenter);
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QStringList lines;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The line knows how much text it holds only once its width is set; textLength below
        // depends on it.
        line.setLineWidth(width);
        if (lines.size() == labelMaxLines - 1) {
            // The last line takes the rest, cut if it must be.
            lines << QFontMetricsF(font).elidedText(m_label.mid(line.textStart()).trimmed(), Qt::ElideRight, width);
            break;
        }
        lines << m_label.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}
