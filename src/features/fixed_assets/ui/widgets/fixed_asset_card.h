#pragma once

#include "features/fixed_assets/data/fixed_asset_model.h"
#include "shared/widgets/v_card.h"

#include <functional>
#include <optional>

// One asset in the list: its name and location with the status badge, how much of it is
// written off as a bar and a percentage in the status's tone, and its price, book value and
// accumulated depreciation. A tap opens the asset. A card made before its asset is read stays
// blank, and does nothing when tapped, until it is given one.
class FixedAssetCard : public VCard
{
    Q_OBJECT

public:
    // What a blank card stands as high as: about a card with its figures.
    static constexpr int blankHeight = 150;

    FixedAssetCard(std::optional<FixedAssetModel> asset, std::function<void(const FixedAssetModel &)> onOpen,
                   QWidget *parent = nullptr);

    // The asset shown; a blank card has an empty one.
    const FixedAssetModel &asset() const { return m_asset; }
    bool hasAsset() const { return m_hasAsset; }
    // Shows the asset's figures as they are now, in place of what the card showed.
    void setAsset(const FixedAssetModel &asset);

private:
    QWidget *buildBody() const;

    FixedAssetModel m_asset;
    bool m_hasAsset = false;
};
