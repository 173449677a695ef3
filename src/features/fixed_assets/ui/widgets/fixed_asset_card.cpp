#include "features/fixed_assets/ui/widgets/fixed_asset_card.h"

#include "core/theme/app_theme.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_amount_text.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The share written off, filled from the leading edge in the status's tone.
class DepreciationBar : public QWidget
{
public:
    DepreciationBar(double fraction, QColor tone, QWidget *parent)
        : QWidget(parent), m_fraction(std::clamp(fraction, 0.0, 1.0)), m_tone(tone)
    {
        setFixedHeight(6);
        setObjectName(QStringLiteral("assetDepreciationBar"));
        setProperty("fraction", m_fraction);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(AppColors::withOpacity(m_tone, 0.18));
        p.drawRoundedRect(rect(), 3, 3);
        const int filled = int(width() * m_fraction);
        if (filled <= 0)
            return;
        QRect done(0, 0, filled, height());
        if (layoutDirection() == Qt::RightToLeft)
            done.moveRight(rect().right());
        p.setBrush(m_tone);
        p.drawRoundedRect(done, 3, 3);
    }

private:
    double m_fraction;
    QColor m_tone;
};

VBadgeVariant badgeVariant(AssetStatus status)
{
    switch (status) {
    case AssetStatus::fullyDepreciated:
        return VBadgeVariant::warn;
    case AssetStatus::disposed:
        return VBadgeVariant::danger;
    case AssetStatus::active:
        break;
    }
    return VBadgeVariant::ok;
}

// A muted label over an amount.
QWidget *valueColumn(const QString &label, double value, const QString &name, bool rtl, QWidget *parent)
{
    auto *column = new QWidget(parent);
    column->setObjectName(name);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), column);
    caption->setMaxLines(1);
    layout->addWidget(caption);
    auto *amount = new VAmountText(value, 0, QString(), column);
    amount->setObjectName(name + u"Amount"_qs);
    // The amount reads left to right whatever the language: its place under the label is
    // given in absolute terms, or it would take the start of its own direction.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    layout->addWidget(amount, 0, start);
    return column;
}

} // namespace

FixedAssetCard::FixedAssetCard(std::optional<FixedAssetModel> asset,
                               std::function<void(const FixedAssetModel &)> onOpen, QWidget *parent)
    : VCard(nullptr, parent)
{
    setPadding(QMargins(14, 12, 14, 12));
    setOnTap([this, onOpen = std::move(onOpen)] {
        if (onOpen && m_hasAsset)
            onOpen(m_asset);
    });
    if (asset) {
        setAsset(*asset);
        return;
    }
    setObjectName(u"assetCard:"_qs);
    // As high as a card with its figures, so the list does not jump when they arrive.
    setMinimumHeight(blankHeight);
}

void FixedAssetCard::setAsset(const FixedAssetModel &asset)
{
    m_asset = asset;
    m_hasAsset = true;
    setObjectName(u"assetCard:"_qs + asset.id);
    setMinimumHeight(0);
    setChild(buildBody());
}

QWidget *FixedAssetCard::buildBody() const
{
    const FixedAssetModel &asset = m_asset;
    const QWidget *context = this;
    auto tr = [context](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(context, english, arabic);
    };
    const QColor tone = AssetTexts::tone(context, asset.status);
    // The body is not in the card yet: the card tells the language.
    const bool rtl = ResponsiveContext::isRtl(context);

    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto *top = new QHBoxLayout;
    top->setSpacing(12);
    auto *icon = new VIconTile(40, 20, VIconTileTone::accentSoft, body);
    icon->setDsIcon(VIcons::inventory);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name = new VText(AssetTexts::displayName(context, asset),
                           AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withWeight(700), body);
    name->setObjectName(QStringLiteral("assetName"));
    name->setMaxLines(1);
    names->addWidget(name);
    if (asset.location && !asset.location->isEmpty()) {
        auto *location =
            new VText(*asset.location, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
        location->setObjectName(QStringLiteral("assetLocation"));
        location->setMaxLines(1);
        names->addWidget(location);
    }
    top->addLayout(names, 1);
    auto *badge = new VStatusBadge(AssetTexts::status(context, asset.status), VBadgeStatus::approved,
                                   badgeVariant(asset.status), body);
    badge->setObjectName(QStringLiteral("assetStatusBadge"));
    top->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(top);

    column->addWidget(new DepreciationBar(asset.depreciationPercentage() / 100.0, tone, body));

    auto *share = new QHBoxLayout;
    share->addWidget(
        new VText(tr(u"Depreciation"_qs, u"الإهلاك"_qs), AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body));
    share->addStretch(1);
    auto *percent = new VText(QString::number(asset.depreciationPercentage(), 'f', 1) + u'%',
                              AppTextStyle::fromMetrics(AppTypeScale::bodySmall, tone).withWeight(700), body);
    percent->setObjectName(QStringLiteral("assetDepreciationPercent"));
    percent->setThemedColor(tone, tone);
    share->addWidget(percent);
    column->addLayout(share);

    auto *values = new QHBoxLayout;
    values->setSpacing(8);
    values->addWidget(
        valueColumn(tr(u"Purchase"_qs, u"سعر الشراء"_qs), asset.purchasePrice, u"assetPurchase"_qs, rtl, body), 1);
    values->addWidget(
        valueColumn(tr(u"Book Value"_qs, u"القيمة الدفترية"_qs), asset.bookValue(), u"assetBook"_qs, rtl, body), 1);
    values->addWidget(valueColumn(tr(u"Acc. Depr."_qs, u"الإهلاك المتراكم"_qs), asset.accumulatedDepreciation,
                                  u"assetAccumulated"_qs, rtl, body),
                      1);
    column->addLayout(values);

    return body;
}
