/*
 * Paints a ranked list of products, each row with a badge, a name, an amount and a bar measured
 * against the first row. setRows() replaces the list and asks for a new layout and a repaint, as
 * the widget's height follows the number of rows. paintEvent() works out each box as if the text
 * ran left to right and passes it through leading(), which mirrors it for the other direction. The
 * rows are drawn in the order given, so the caller does the ranking.
 */
#include "features/dashboard/ui/widgets/product_bars.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/dashboard/ui/widgets/dashboard_chart_colors.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyle>

#include <algorithm>

namespace {
// The heights add up to ProductBars::rowHeight: padding 5, badge 22, a gap of 6, track 6 and
// padding 5 make 44. A change to one of them needs a matching change there, or rows overlap or
// drift apart. The name indent of 32 leaves 10 beside the badge.
constexpr int badgeEdge = 22;
constexpr int nameIndent = 32;
constexpr int trackHeight = 6;
constexpr int rowPadding = 5;

// A box laid out from the leading edge, mirrored right to left.
QRectF leading(const QWidget *widget, const QRectF &box)
{
    if (widget->layoutDirection() != Qt::RightToLeft)
        return box;
    // In a widget 240 wide the badge from 0 to 22 moves to 218 to 240: its far edge, measured from
    // the left, becomes its distance from the right.
    return QRectF(widget->width() - box.right(), box.top(), box.width(), box.height());
}
} // namespace

ProductBars::ProductBars(SymbolOf symbol, QWidget *parent) : QWidget(parent), m_symbol(std::move(symbol))
{
    setObjectName(QStringLiteral("productBars"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ProductBars::setRows(std::vector<Row> rows)
{
    m_rows = std::move(rows);
    // The size hint is rows times rowHeight, and with a fixed vertical policy the layout follows a
    // new row count, say 220 for five rows, only after being told.
    updateGeometry();
    update();
}

double ProductBars::fraction(double revenue, double reference)
{
    // With a reference of 200, a revenue of 50 gives 0.25 and one of 4 gives 0.02, raised to 0.05.
    // A reference of 0 or less skips the division and also ends at 0.05; a row above the first one
    // stops at 1.
    const double share = reference > 0 ? revenue / reference : 0;
    return std::clamp(share, minimumFraction, 1.0);
}

QString ProductBars::shownName(const QString &name, const std::optional<QString> &nameAr, bool rtl)
{
    // paintEvent() draws Row::name as it stands, so this choice has to be made before the rows are
    // set.
    return rtl && nameAr && !nameAr->isEmpty() ? *nameAr : name;
}

QString ProductBars::soldText(int quantity, bool english)
{
    return QString::number(quantity) + (english ? QStringLiteral(" sold") : QStringLiteral(" مباع"));
}

QSize ProductBars::sizeHint() const
{
    return {240, int(m_rows.size()) * rowHeight};
}

QSize ProductBars::minimumSizeHint() const
{
    return {160, int(m_rows.size()) * rowHeight};
}

void ProductBars::paintEvent(QPaintEvent *)
{
    if (m_rows.empty())
        return;
    const AppTheme &theme = AppTheme::of(this);
    const AppLocalizations *messages = AppLocalizations::of();
    const bool english = !messages || messages->isEnglish();
    // Asked for once per paint and used for each row. The test matters because calling an empty
    // std::function throws.
    const QString symbol = m_symbol ? m_symbol() : QString();
    const double reference = m_rows.front().revenue;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QFont rankFont = AppTextStyle::sans(11, 700).font();
    const QFont nameFont = AppTextStyle::sans(12, 600).font();
    const QFont revenueFont = AppTextStyle::sans(11, 700).font();
    const QFont soldFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font();
    const qreal width = this->width();
    for (std::size_t i = 0; i < m_rows.size(); ++i) {
        const Row &row = m_rows[i];
        const QColor color = DashboardChartColors::productRows[i % DashboardChartColors::productRows.size()];
        const qreal top = qreal(i) * rowHeight + rowPadding;

        const QRectF badge = leading(this, QRectF(0, top, badgeEdge, badgeEdge));
        QPainterPath badgeShape;
        badgeShape.addRoundedRect(badge, 6, 6);
        painter.fillPath(badgeShape, AppColors::withOpacity(color, 0.1));
        painter.setFont(rankFont);
        painter.setPen(color);
        painter.drawText(badge, Qt::AlignCenter, QString::number(i + 1));

        // The revenue keeps its room first; the name takes what is left and is cut.
        const QString revenue = Formatters::amount(row.revenue, 2, symbol);
        const QFontMetricsF revenueMetrics(revenueFont);
        // The amount gets its own width plus 2, but at most half the room beside the badge: 104 in
        // a widget 240 wide. Beyond that it is elided, so a long amount cannot push the name out.
        const qreal revenueWidth = std::min(revenueMetrics.horizontalAdvance(revenue) + 2, (width - nameIndent) / 2);
        const QRectF revenueBox = leading(this, QRectF(width - revenueWidth, top, revenueWidth, badgeEdge));
        painter.setFont(revenueFont);
        painter.setPen(theme.mode.text);
        // The amount is laid out left to right in either language, so its digits and symbol keep
        // their order. The direction is restored afterwards because the name's leading alignment
        // depends on it.
        painter.setLayoutDirection(Qt::LeftToRight);
        painter.drawText(revenueBox, Qt::AlignVCenter | Qt::AlignRight,
                         revenueMetrics.elidedText(revenue, Qt::ElideRight, revenueBox.width()));
        painter.setLayoutDirection(layoutDirection());

        const QRectF nameBox = leading(this, QRectF(nameIndent, top, width - nameIndent - revenueWidth - 8, badgeEdge));
        const QFontMetricsF nameMetrics(nameFont);
        painter.setFont(nameFont);
        painter.setPen(theme.mode.text);
        painter.drawText(nameBox, Qt::AlignVCenter | Qt::AlignLeading | Qt::TextSingleLine,
                         nameMetrics.elidedText(row.name, Qt::ElideRight, nameBox.width()));

        const QString sold = soldText(row.quantity, english);
        const QFontMetricsF soldMetrics(soldFont);
        const qreal soldWidth = soldMetrics.horizontalAdvance(sold) + 2;
        const qreal trackTop = top + badgeEdge + 6;
        // At a width of 240 with 50 for the sold text, the track is 240 - 32 - 8 - 50 = 150 long,
        // and a fraction of 0.25 fills 37.5 of it. The lower limit of 0 keeps a very narrow widget
        // from getting a negative length.
        const qreal trackWidth = std::max(0.0, width - nameIndent - 8 - soldWidth);
        const QRectF track = leading(this, QRectF(nameIndent, trackTop, trackWidth, trackHeight));
        QPainterPath trackShape;
        trackShape.addRoundedRect(track, 4, 4);
        painter.fillPath(trackShape, AppColors::withOpacity(theme.colorScheme.surfaceContainerHighest, 0.4));
        const qreal filled = trackWidth * fraction(row.revenue, reference);
        const QRectF bar = leading(this, QRectF(nameIndent, trackTop, filled, trackHeight));
        QLinearGradient fill(bar.topLeft(), bar.topRight());
        fill.setColorAt(0, AppColors::withOpacity(color, 0.7));
        fill.setColorAt(1, color);
        QPainterPath barShape;
        barShape.addRoundedRect(bar, 4, 4);
        painter.fillPath(barShape, fill);

        // Centred on the track's middle and not on its top: text 14 high starts 4 above the track.
        const QRectF soldBox =
            leading(this, QRectF(width - soldWidth, trackTop + trackHeight / 2 - soldMetrics.height() / 2, soldWidth,
                                 soldMetrics.height()));
        painter.setFont(soldFont);
        painter.setPen(theme.colorScheme.onSurfaceVariant);
        painter.drawText(soldBox, Qt::AlignCenter, sold);
    }
}

void ProductBars::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The colours come from the theme and the boxes from the layout direction, and both are read
    // only while painting, so a repaint is enough.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::LayoutDirectionChange)
        update();
}
