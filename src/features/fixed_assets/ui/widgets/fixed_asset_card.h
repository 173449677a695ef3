#pragma once

#include "core/theme/app_theme.h"
#include "features/fixed_assets/data/fixed_asset_model.h"
#include "shared/widgets/v_status_badge.h"

#include <QColor>
#include <QRectF>
#include <QString>

#include <vector>

class QPainter;
class QWidget;

// The parts of an asset's card, in the order they are laid out.
enum class FixedAssetCardPart {
    tile,
    name,
    location,
    badge,
    bar,
    shareLabel,
    share,
    purchaseLabel,
    purchase,
    bookLabel,
    book,
    accumulatedLabel,
    accumulated
};

// One placed part of a card: where it goes and what it shows.
struct FixedAssetCardPiece
{
    FixedAssetCardPart part;
    QRectF box;
    QString text;
    AppTextStyle style;
    // Where the text sits in its box, read in the interface's direction.
    Qt::Alignment alignment = Qt::AlignLeading;
    // Cut with an ellipsis when it does not fit; off for a text measured to fit.
    Qt::TextElideMode elide = Qt::ElideRight;
};

// One asset in the list, painted: a tinted icon, its name and location with the status badge at
// the end; a bar of how much of it is written off and that share as a percentage, both in the
// status's tone; under them its price, book value and accumulated depreciation, each a muted
// label over the amount. Laid out from the start edge and mirrored right to left. Every card has
// one height, that of an asset with a location.
class FixedAssetCard
{
public:
    static constexpr qreal paddingX = 14;
    static constexpr qreal paddingY = 12;
    static constexpr qreal tileSide = 40;

    // Texts in the language and colours in the theme of `context`, the view that shows the card.
    FixedAssetCard(const QRectF &card, const FixedAssetModel &asset, const QWidget *context);

    // The height of every card, padding included.
    static qreal height();

    const std::vector<FixedAssetCardPiece> &pieces() const { return m_pieces; }
    const FixedAssetCardPiece *find(FixedAssetCardPart part) const;
    // The share written off, within 0 … 1, and the tone of the bar, the share and the badge.
    double fraction() const { return m_fraction; }
    QColor tone() const { return m_tone; }
    const VBadgeColors &badgeColors() const { return m_badge; }

    void paint(QPainter &painter) const;

private:
    void mirror();

    QRectF m_card;
    bool m_rtl = false;
    Brightness m_brightness = Brightness::Light;
    double m_fraction = 0;
    QColor m_tone;
    VBadgeColors m_badge;
    std::vector<FixedAssetCardPiece> m_pieces;
};
