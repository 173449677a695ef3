#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"
#include "shared/widgets/v_card.h"

#include <functional>

// One asset in the list: its name and location with the status badge, how much of it is
// written off as a bar and a percentage in the status's tone, and its price, book value and
// accumulated depreciation. A tap opens the asset.
class FixedAssetCard : public VCard
{
    Q_OBJECT

public:
    FixedAssetCard(const FixedAssetModel &asset, std::function<void(const FixedAssetModel &)> onOpen,
                   QWidget *parent = nullptr);

    const FixedAssetModel &asset() const { return m_asset; }

private:
    FixedAssetModel m_asset;
};
