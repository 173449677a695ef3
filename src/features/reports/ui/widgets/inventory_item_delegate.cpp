/*
 * Builds inventory rows as QStandardItem trees and paints them from the roles stored on them.
 * rowOf() works out the stock status, formats the quantity as text and puts both on the item;
 * paint() later sees only a model index and reads the same roles back, so a role must be written
 * and read with the same type. A product with listed variants becomes a parent with one child per
 * variant, and paint() draws the two kinds of row differently. The colour and label of a status
 * come from statusColor() and statusLabel(), and every rectangle is mirrored by hand for
 * right-to-left views.
 */
#include "features/reports/ui/widgets/inventory_item_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/status_colors.h"
#include "features/reports/ui/widgets/report_row_text.h"

#include <QPainter>
#include <QPainterPath>
#include <QStandardItem>

namespace {

// The status is stored as an int so that it fits a QVariant without registering the enum; paint()
// casts it back. The caller owns the item until a model or a parent item takes it.
QStandardItem *stockItem(const QString &name, const QString &code, const QString &quantity, InventoryStatus status)
{
    auto *row = new QStandardItem(name);
    // QStandardItem is editable by default, which would let a view open a text editor over the
    // painted row.
    row->setEditable(false);
    row->setData(code, InventoryItemDelegate::codeRole);
    row->setData(quantity, InventoryItemDelegate::quantityRole);
    row->setData(int(status), InventoryItemDelegate::statusRole);
    return row;
}

} // namespace

QStandardItem *InventoryItemDelegate::rowOf(const InventoryItem &item)
{
    const InventoryStatus status = inventoryStatusOf(item.quantity, item.effectiveThreshold);
    // Both tests are needed: a product flagged as having variants but with an empty list gets a
    // plain row, not a parent with nothing to open. The unit is added only here, so 5 with the
    // unit kg is stored as "5 kg".
    if (!item.hasVariants || item.variants.empty())
        return stockItem(item.name, item.code, QString::number(item.quantity) + u' ' + item.unit.value_or(QString()),
                         status);
    QStandardItem *product = stockItem(item.name, item.code, QString::number(item.quantity), status);
    // Set on this kind of row alone; elsewhere the role is unset, reads as 0, and paint() leaves
    // the count badge out.
    product->setData(int(item.variants.size()), variantCountRole);
    for (const InventoryVariantItem &variant : item.variants) {
        // The variant is judged by its own quantity and threshold, so it can be out of stock under
        // a product that is not. Its code stays empty because paint() draws no code line for a
        // variant.
        QStandardItem *child = stockItem(variant.name, QString(), QString::number(variant.quantity),
                                         inventoryStatusOf(variant.quantity, variant.effectiveThreshold));
        child->setData(true, isVariantRole);
        // The product owns its children from here on, so deleting the product's item deletes them
        // too.
        product->appendRow(child);
    }
    return product;
}

QColor InventoryItemDelegate::statusColor(InventoryStatus status, Brightness brightness)
{
    switch (status) {
    case InventoryStatus::outOfStock:
        return AppColors::pick(brightness, AppColors::danger, AppColors::dangerDark);
    case InventoryStatus::lowStock:
        return AppColors::pick(brightness, AppColors::warnDeep, AppColors::warnBright);
    case InventoryStatus::inStock:
        break;
    }
    // In stock leaves the switch and ends here, as would a number cast from the role that matches
    // no enumerator. Without a default label the compiler can still warn when a new status is not
    // handled.
    return AppColors::pick(brightness, AppColors::accent, AppColors::accentBright);
}

QString InventoryItemDelegate::statusLabel(InventoryStatus status, bool arabic)
{
    switch (status) {
    case InventoryStatus::outOfStock:
        return arabic ? u"نفذ"_qs : u"Out"_qs;
    case InventoryStatus::lowStock:
        return arabic ? u"منخفض"_qs : u"Low"_qs;
    case InventoryStatus::inStock:
        break;
    }
    return arabic ? u"متوفر"_qs : u"OK"_qs;
}

QSize InventoryItemDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // The height is fixed because paint() splits the row into two halves of set proportions,
    // whatever the row holds.
    return {option.rect.width(), rowHeight};
}

// Draws the entire row without calling the base class, so its usual text, selection and focus
// drawing do not take place here.
void InventoryItemDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QWidget *view = option.widget;
    const AppTheme &theme = AppTheme::of(view);
    const Brightness brightness = AppTheme::brightnessOf(view);
    const bool rtl = option.direction == Qt::RightToLeft;
    const bool variant = index.data(isVariantRole).toBool();
    const auto status = InventoryStatus(index.data(statusRole).toInt());
    // The view uses one painter for many rows, so the pen and render hint set here must be undone
    // on both ways out of the method.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(theme.mode.border, AppStroke::hairline));
    painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());

    // A 60 pixel row leaves a box 48 high, so each half is 24.
    const QRect box = option.rect.adjusted(12, 6, -12, -6);
    const QFont bold = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(700).font();
    const QFont badgeFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(600).font();
    // The layout direction stands in for the language: a right-to-left row gets the Arabic label.
    const QString label = statusLabel(status, rtl);
    // At least 72 wide, so short labels leave the quantities in an even column: a label of 40
    // needs 56 and gets 72, one of 70 gets 86.
    const int trailingWidth = std::max(QFontMetrics(badgeFont).horizontalAdvance(label) + 16, 72);
    // QRect::right() is left + width - 1, hence the + 1. In a row 400 wide starting at 0 the box
    // ends at 387, and a block of 72 covers 316 to 387.
    const QRect trailing = rtl ? QRect(box.left(), box.top(), trailingWidth, box.height())
                               : QRect(box.right() - trailingWidth + 1, box.top(), trailingWidth, box.height());
    const Qt::Alignment start = rtl ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment end = rtl ? Qt::AlignLeft : Qt::AlignRight;
    const int half = box.height() / 2;
    ReportRowText::draw(painter, QRect(trailing.left(), trailing.top(), trailing.width(), half),
                        index.data(quantityRole).toString(), bold, theme.mode.text, end);
    const StatusColors::Pair colors = StatusColors::resolve(statusColor(status, brightness), brightness);
    // The badge is as wide as its label needs, not as wide as the trailing block, and sits against
    // the row's outer edge. With halves of 24 it is 20 high, with 2 free above and below.
    const int badgeWidth = QFontMetrics(badgeFont).horizontalAdvance(label) + 16;
    const QRect badge = rtl ? QRect(trailing.left(), trailing.top() + half + 2, badgeWidth, half - 4)
                            : QRect(trailing.right() - badgeWidth + 1, trailing.top() + half + 2, badgeWidth, half - 4);
    QPainterPath pill;
    pill.addRoundedRect(badge, 6, 6);
    painter->fillPath(pill, colors.background);
    ReportRowText::draw(painter, badge, label, badgeFont, colors.foreground, Qt::AlignHCenter);

    QRect main = rtl ? box.adjusted(trailingWidth + 12, 0, 0, 0) : box.adjusted(0, 0, -trailingWidth - 12, 0);
    if (variant) {
        const QRect arrow = rtl ? QRect(main.right() - 15, main.top(), 16, main.height()) : QRect(main.left(), main.top(), 16, main.height());
        ReportRowText::draw(painter, arrow, rtl ? u"↲"_qs : u"↳"_qs, bold, theme.mode.text2, Qt::AlignHCenter);
        // 16 for the arrow and 6 for the gap after it.
        main = rtl ? main.adjusted(0, 0, -22, 0) : main.adjusted(22, 0, 0, 0);
        ReportRowText::draw(painter, main, index.data(Qt::DisplayRole).toString(),
                            AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font(), theme.mode.text, start);
        // This early exit has to restore the painter itself, as the one at the end is not reached.
        painter->restore();
        return;
    }
    const QFont title = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600).font();
    QString name = index.data(Qt::DisplayRole).toString();
    const int variants = index.data(variantCountRole).toInt();
    QRect nameBox(main.left(), main.top(), main.width(), half);
    if (variants > 0) {
        // The count of variants in a small badge after the name.
        const QString count = QString::number(variants);
        const int countWidth = QFontMetrics(badgeFont).horizontalAdvance(count) + 12;
        // The name takes only its own width so that the badge follows it directly, but is capped
        // to leave room for the badge: with 200 to share and a badge of 20, the name gets at most
        // 174.
        const int nameWidth = std::min(QFontMetrics(title).horizontalAdvance(name), main.width() - countWidth - 6);
        const QRect shownName = rtl ? QRect(main.right() - nameWidth + 1, main.top(), nameWidth, half)
                                    : QRect(main.left(), main.top(), nameWidth, half);
        ReportRowText::draw(painter, shownName, name, title, theme.mode.text, start);
        const QRect countBox = rtl ? QRect(shownName.left() - 6 - countWidth, main.top() + 4, countWidth, half - 8)
                                   : QRect(shownName.right() + 6, main.top() + 4, countWidth, half - 8);
        QPainterPath countPill;
        countPill.addRoundedRect(countBox, 6, 6);
        painter->fillPath(countPill, AppColors::withOpacity(theme.colorScheme.primary, 0.12));
        ReportRowText::draw(painter, countBox, count, badgeFont, theme.colorScheme.primary, Qt::AlignHCenter);
    } else {
        ReportRowText::draw(painter, nameBox, name, title, theme.mode.text, start);
    }
    ReportRowText::draw(painter, QRect(main.left(), main.top() + half, main.width(), half),
                        index.data(codeRole).toString(), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font(),
                        theme.mode.text2, start);
    painter->restore();
}
