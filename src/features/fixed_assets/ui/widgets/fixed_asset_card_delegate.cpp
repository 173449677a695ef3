/*
 * Sizes and paints the rows of the asset list, drawing each card directly instead of keeping a
 * widget per row. The row height and the card's rectangle are worked out from the same gap and
 * list mode, and have to stay in step.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_card_delegate.h"

#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"
#include "shared/widgets/v_card_cell.h"

#include <QPainter>

#include <cmath>

FixedAssetCardDelegate::FixedAssetCardDelegate(std::function<const FixedAssetModel *(int row)> assetAt,
                                               QObject *parent)
    : QStyledItemDelegate(parent), m_assetAt(std::move(assetAt))
{
}

QRectF FixedAssetCardDelegate::cardRect(const QRect &cell) const
{
    return VCardCell::cardRect(cell, ListViewMode::list, gap);
}

// The same for every row, so neither argument is read; the width is the one last set.
QSize FixedAssetCardDelegate::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return {m_width, VCardCell::height(int(std::ceil(FixedAssetCard::height())), ListViewMode::list, gap)};
}

void FixedAssetCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    const QRectF card = cardRect(option.rect);
    VCardCell::paintFrame(*painter, option, card, ListViewMode::list);
    // The card is built for each paint, so it follows the view's current language and theme.
    if (const FixedAssetModel *asset = index.isValid() && m_assetAt ? m_assetAt(index.row()) : nullptr)
        FixedAssetCard(card, *asset, option.widget).paint(*painter);
}
