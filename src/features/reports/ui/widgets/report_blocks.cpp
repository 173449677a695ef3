/*
 * Helpers that format amounts and build the ready-made parts of a report page: a balance strip, a
 * note for an empty list and a scrolling column. Colours are taken from the parent's theme at the
 * moment a block is built and are given to its texts for both light and dark, so a block keeps
 * them until it is built again. The widgets are handed back to the caller, who places them in a
 * layout.
 */
#include "features/reports/ui/widgets/report_blocks.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// A rounded box tinted with its colour and bordered in it.
class TintedBox : public QWidget
{
public:
    TintedBox(QColor color, QWidget *parent) : QWidget(parent), m_color(std::move(color)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        // The half pixel inset centres the 1 pixel border on whole pixels: in a box 100 wide the
        // outline runs from 0.5 to 99.5, so the pen is neither blurred nor cut off at the edge.
        box.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
        painter.fillPath(box, AppColors::withOpacity(m_color, 0.10));
        painter.setPen(QPen(AppColors::withOpacity(m_color, 0.45), 1));
        painter.drawPath(box);
    }

private:
    QColor m_color;
};

} // namespace

// Two decimals with a point, whatever the locale. A value of -0.004 would print as "-0.00" and so
// becomes "0.00", while -0.006 still gives "-0.01".
QString ReportBlocks::amount(double value)
{
    // A sum that rounds to nothing is written without a minus sign.
    if (std::abs(value) < 0.005)
        value = 0;
    return QString::number(value, 'f', 2);
}

QColor ReportBlocks::good(const QWidget *widget)
{
    return AppColors::pick(AppTheme::brightnessOf(widget), AppColors::accentDeep, AppColors::accentBright);
}

QColor ReportBlocks::bad(const QWidget *widget)
{
    return AppColors::pick(AppTheme::brightnessOf(widget), AppColors::danger, AppColors::dangerBright);
}

// The caller decides whether the sides balance; the difference is not compared here and appears
// only in the unbalanced verdict, without its sign. A difference of -12.5 reads "Unbalanced
// (Difference: 12.50)".
QWidget *ReportBlocks::balanceStrip(QWidget *parent, bool balanced, double difference, const QStringList &details)
{
    const QColor color = balanced ? good(parent) : bad(parent);
    auto *strip = new TintedBox(color, parent);
    strip->setObjectName(QStringLiteral("reportBalanceStrip"));
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(14, 10, 14, 10);
    row->setSpacing(8);
    row->addWidget(new VIcon(balanced ? VIcons::check : VIcons::alert, 20, color, strip), 0, Qt::AlignVCenter);
    const QString verdict =
        balanced ? ResponsiveContext::localized(parent, u"Balanced"_qs, u"متوازن"_qs)
                 : ResponsiveContext::localized(parent, u"Unbalanced"_qs, u"غير متوازن"_qs) + u" ("_qs +
                       ResponsiveContext::localized(parent, u"Difference"_qs, u"الفرق"_qs) + u": "_qs +
                       amount(std::abs(difference)) + u')';
    auto *text = new VText(verdict, AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(700), strip);
    text->setObjectName(QStringLiteral("reportBalanceVerdict"));
    text->setThemedColor(color, color);
    row->addWidget(text, 1, Qt::AlignVCenter);
    if (!details.isEmpty()) {
        auto *column = new QVBoxLayout;
        column->setSpacing(2);
        for (const QString &detail : details) {
            auto *line = new VText(detail, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), strip);
            line->setThemedColor(color, color);
            // Trailing is the right edge, or the left one in a right-to-left layout.
            line->setAlignment(Qt::AlignTrailing);
            column->addWidget(line);
        }
        row->addLayout(column);
    }
    return strip;
}

QWidget *ReportBlocks::emptyNote(QWidget *parent, const QString &text)
{
    auto *note = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), parent);
    note->setObjectName(QStringLiteral("reportEmptyNote"));
    const AppTheme &theme = AppTheme::of(parent);
    note->setThemedColor(theme.colorScheme.onSurfaceVariant, theme.colorScheme.onSurfaceVariant);
    return note;
}

// The owner only supplies the side padding and does not become the parent, so the caller must
// place the returned area somewhere. The column pointer must not be null: it receives the layout
// to fill.
QWidget *ReportBlocks::scrollingColumn(QWidget *owner, const QString &name, int spacing, QVBoxLayout **column)
{
    auto *scroll = new QScrollArea;
    scroll->setObjectName(name);
    // Makes the list follow the width of the viewport; otherwise it would keep its own size.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *list = new QWidget;
    *column = new QVBoxLayout(list);
    const int side = int(ResponsiveContext::contentPadding(owner));
    (*column)->setContentsMargins(side, 12, side, 12);
    (*column)->setSpacing(spacing);
    // The list already has its layout at this point, and the scroll area owns it from here on.
    scroll->setWidget(list);
    return scroll;
}
