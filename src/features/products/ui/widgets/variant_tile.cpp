/*
 * Draws one variant as a tappable row: picture, name over code, price, stock pill and a chevron,
 * with a thin line below. The constructor reads the variant once and keeps the tap callback, so a
 * changed variant needs a new tile. Stock is graded by stockOf from the exact quantity, while the
 * pill shows the whole part from quantityText. Mouse and keyboard both end in the same callback;
 * without one, their events go to QWidget.
 */
#include "features/products/ui/widgets/variant_tile.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/products/ui/widgets/product_image.h"
#include "features/products/ui/widgets/tinted_pill.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

// Low needs a reorder level above 0: a quantity of 3 is low at level 5 but in at level 0, where
// StockBadge::levelOf would use its default limit. The level itself counts as low.
VariantTile::Stock VariantTile::stockOf(double quantity, qint64 reorderLevel)
{
    if (quantity <= 0)
        return Stock::out;
    if (reorderLevel > 0 && quantity <= double(reorderLevel))
        return Stock::low;
    return Stock::in;
}

QString VariantTile::quantityText(double quantity)
{
    // Cuts the fraction off instead of rounding: 2.7 shows as 2.
    return QString::number(std::trunc(quantity), 'f', 0);
}

VariantTile::VariantTile(const ProductVariant &variant, ImageLoader &images, std::function<void()> onTap,
                         QWidget *parent)
    : QWidget(parent), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("variantTile:") + variant.id);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    const AppTheme &theme = AppTheme::of(parent ? parent : this);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 8, 0, 8);
    row->setSpacing(10);
    row->addWidget(new ProductImage(images, variant.image, 36, 8, VIcons::inventory, this));

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    AppTextStyle nameStyle = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    nameStyle.weight = 600;
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    // The Arabic name is used in a right-to-left layout alone, and one of nothing but blanks gives
    // way to the main name.
    const QString shownName =
        rtl && variant.nameAr && !variant.nameAr->trimmed().isEmpty() ? *variant.nameAr : variant.name;
    auto *name = new VText(shownName, nameStyle, this);
    name->setObjectName(QStringLiteral("variantName"));
    name->setMaxLines(1);
    texts->addWidget(name);
    // The code comes first and the barcode stands in for a missing or empty one; with neither, the
    // second line is left out.
    const std::optional<QString> code = variant.code && !variant.code->isEmpty() ? variant.code : variant.barcode;
    if (code && !code->isEmpty()) {
        QColor faded = theme.mode.text;
        faded.setAlphaF(0.5);
        auto *codeText = new VText(*code, AppTextStyle::mono(11, 400, faded), this);
        codeText->setObjectName(QStringLiteral("variantCode"));
        codeText->setMaxLines(1);
        texts->addWidget(codeText);
    }
    row->addLayout(texts, 1);

    AppTextStyle priceStyle = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, theme.colorScheme.primary);
    priceStyle.weight = 700;
    auto *price = new VText(Formatters::amount(variant.sellingPrice), priceStyle, this);
    price->setObjectName(QStringLiteral("variantPrice"));
    price->setMaxLines(1);
    row->addWidget(price);
    const Stock stock = stockOf(variant.quantity, variant.reorderLevel);
    const QColor color = stock == Stock::out   ? AppColors::danger
                         : stock == Stock::low ? AppColors::warn
                                               : AppColors::accent;
    auto *chip = new TintedPill(quantityText(variant.quantity), color, this);
    chip->setObjectName(QStringLiteral("variantStock"));
    chip->setProperty("stock", int(stock));
    // In the order of Look: font size 12, weight 700, radius 6, padding 8 across and 3 down; mono
    // keeps its default.
    chip->setLook({12, 700, 6, 8, 3});
    row->addWidget(chip);
    QColor chevronColor = theme.mode.text;
    chevronColor.setAlphaF(0.3);
    row->addWidget(new VIcon(rtl ? VIcons::chevLeft : VIcons::chevRight, 16, chevronColor, this));
}

void VariantTile::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QColor line = AppTheme::of(this).colorScheme.outlineVariant;
    line.setAlphaF(0.3);
    p.setPen(QPen(line, 1));
    p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void VariantTile::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the tile does not count, so a press can be taken back by dragging off.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        // Called through a copy: the callback may delete the tile and m_onTap with it, and nothing
        // of the tile is used after the call.
        const auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void VariantTile::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Space) && m_onTap) {
        // Copied for the same reason as in mouseReleaseEvent.
        const auto tap = m_onTap;
        tap();
        return;
    }
    QWidget::keyPressEvent(event);
}
