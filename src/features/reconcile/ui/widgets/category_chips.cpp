/*
 * Builds the filter row of categories and paints its pills. The row's constructor adds up the
 * summary's positive counts, puts an All chip with that sum in front of one chip for each kind
 * that has a count, and hands them to a ChipStrip. A tap goes straight to the onSelect callback
 * with the kind, or with nullopt for All. No chip changes its own selected state, so showing a new
 * choice takes a new row.
 */
#include "features/reconcile/ui/widgets/category_chips.h"

#include "core/theme/app_theme.h"
#include "features/reconcile/ui/widgets/chip_strip.h"
#include "features/reconcile/ui/widgets/divergence_looks.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr qreal chipHeight = 34;

QFont chipFont()
{
    return AppTextStyle::sans(13, 600).font();
}

QFont countFont()
{
    return AppTextStyle::sans(11, 700).font();
}

} // namespace

CategoryChip::CategoryChip(const QString &label, qint64 count, const QColor &accent, bool selected, QWidget *parent)
    : QAbstractButton(parent), m_label(label), m_count(count), m_accent(accent), m_selected(selected)
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
}

// From the start edge: 14 of padding, the label, a gap of 8, the count with 7 on both sides, then
// 10. A label 40 wide and a count 8 wide give 14 + 40 + 8 + 22 + 10 = 94. paintEvent lays out the
// same numbers, so change both together.
QSize CategoryChip::sizeHint() const
{
    const qreal label = QFontMetricsF(chipFont()).horizontalAdvance(m_label);
    const qreal count = QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_count)) + 14;
    return {int(std::ceil(14 + label + 8 + count + 10)), int(chipHeight)};
}

void CategoryChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on all sides centres the 1 wide border on whole pixels and keeps it inside
    // the widget.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor fill = m_accent;
    QColor text = AppColors::white;
    QColor badge = AppColors::withOpacity(AppColors::white, 0.28);
    if (!m_selected) {
        fill.setAlphaF(0.10);
        text = m_accent;
        badge = AppColors::withOpacity(m_accent, 0.18);
    }
    painter.setPen(m_selected ? Qt::NoPen : QPen(AppColors::withOpacity(m_accent, 0.5), 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);

    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const qreal labelWidth = QFontMetricsF(chipFont()).horizontalAdvance(m_label);
    const qreal countWidth = QFontMetricsF(countFont()).horizontalAdvance(QString::number(m_count)) + 14;
    QRectF labelBox(14, 0, labelWidth, height());
    QRectF countBox(14 + labelWidth + 8, (height() - 20) / 2.0, countWidth, 20);
    // Mirrors both boxes: in a chip 94 wide, a label at 14 to 54 moves to 40 to 80, again 14 from
    // its start edge.
    if (rtl) {
        labelBox.moveLeft(width() - labelBox.right());
        countBox.moveLeft(width() - countBox.right());
    }
    painter.setFont(chipFont());
    painter.setPen(text);
    painter.drawText(labelBox, Qt::AlignCenter, m_label);
    painter.setPen(Qt::NoPen);
    painter.setBrush(badge);
    painter.drawRoundedRect(countBox, 10, 10);
    painter.setFont(countFont());
    painter.setPen(text);
    painter.drawText(countBox, Qt::AlignCenter, QString::number(m_count));
}

CategoryChips::CategoryChips(const DivergenceSummary &summary, const std::optional<DivergenceCategory> &selected,
                             std::function<void(std::optional<DivergenceCategory>)> onSelect, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("reconcileCategoryChips"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    qint64 sum = 0;
    for (const auto &[category, count] : summary.byCategory)
        if (count > 0)
            sum += count;
    // Hidden explicitly, so that showing the parent later does not bring the empty row back;
    // chips() then returns an empty list.
    if (sum == 0) {
        hide();
        return;
    }
    const ReconcileWords words(this);
    auto *strip = new ChipStrip(this);
    // All is lit when nothing is selected. A selected kind whose count is 0 gets no chip below, so
    // then no chip in the row is lit.
    auto *all = new CategoryChip(words.allChip(), sum, AppTheme::of(this).colorScheme.primary, !selected, strip);
    all->setObjectName(QStringLiteral("reconcileCategoryAll"));
    connect(all, &QAbstractButton::clicked, this, [onSelect] { onSelect(std::nullopt); });
    strip->addChip(all);
    for (const auto &[category, count] : summary.byCategory) {
        if (count <= 0)
            continue;
        auto *chip = new CategoryChip(DivergenceLooks::categoryLabel(category, words), count,
                                      DivergenceLooks::categoryColor(category), selected == category, strip);
        chip->setObjectName(u"reconcileCategory_"_qs + nameOf(category));
        // The category is copied into the lambda, because the loop's reference points into a
        // summary that may be gone by the time of the tap.
        connect(chip, &QAbstractButton::clicked, this, [onSelect, category = category] { onSelect(category); });
        strip->addChip(chip);
    }
    column->addWidget(strip);
}

// The search has to be recursive: the strip's layout moves the chips under its inner row widget,
// so they are not direct children.
QList<CategoryChip *> CategoryChips::chips() const
{
    return findChildren<CategoryChip *>();
}
