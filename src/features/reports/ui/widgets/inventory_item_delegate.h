#pragma once

#include "core/theme/app_colors.h"
#include "features/reports/data/inventory_report_repository.h"

#include <QStyledItemDelegate>

class QStandardItem;

// Paints an inventory report row from its item's roles: the name (with the count of variants on
// a product that opens to them) over the code, and at the end the quantity over its status badge.
// A variant's row is indented under its product, with a small branch arrow.
class InventoryItemDelegate : public QStyledItemDelegate
{
public:
    enum Role {
        codeRole = Qt::UserRole + 1,
        quantityRole,
        statusRole,
        variantCountRole,
        isVariantRole,
    };
    static constexpr int rowHeight = 60;

    using QStyledItemDelegate::QStyledItemDelegate;

    // A product's row, with a child row per variant when it has variants to list.
    static QStandardItem *rowOf(const InventoryItem &item);
    static QColor statusColor(InventoryStatus status, Brightness brightness);
    static QString statusLabel(InventoryStatus status, bool arabic);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
