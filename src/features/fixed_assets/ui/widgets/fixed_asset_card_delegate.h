#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"

#include <QStyledItemDelegate>

#include <functional>

// Paints one FixedAssetCard per row of the asset list, the bordered cards one under another. The
// rows come from the list's model through the reader; a row whose page is still being read is a
// blank card of the same height.
class FixedAssetCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int gap = 8;

    explicit FixedAssetCardDelegate(std::function<const FixedAssetModel *(int row)> assetAt,
                                    QObject *parent = nullptr);

    void setCellWidth(int width) { m_width = width; }
    QRectF cardRect(const QRect &cell) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<const FixedAssetModel *(int row)> m_assetAt;
    int m_width = 360;
};
