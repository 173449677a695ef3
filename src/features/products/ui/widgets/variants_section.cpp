/*
 * Draws the variants card: a heading row with an add button and, under it, a slot (m_rows) that
 * holds one widget at a time. The slot starts with a loading bar; after that a database watch
 * drives it, rows going through showVariants and read errors straight to showMessage, which
 * empties the slot before filling it. No rows are kept between results, so the tiles are rebuilt
 * whole. Taps leave through m_openSheet.
 */
#include "features/products/ui/widgets/variants_section.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/products/data/product_variant_repository.h"
#include "features/products/ui/widgets/variant_tile.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QProgressBar>
#include <QVBoxLayout>

VariantsSection::VariantsSection(AppScope &scope, const QString &productId, OpenSheet openSheet, QWidget *parent)
    : OutlinedCard(parent), m_scope(scope), m_openSheet(std::move(openSheet)), m_rows(new QVBoxLayout)
{
    setObjectName(QStringLiteral("variantsSection"));
    auto tr = [this](const QString &en, const QString &ar) { return ResponsiveContext::localized(this, en, ar); };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(8);
    auto *head = new QHBoxLayout;
    head->setSpacing(8);
    head->addWidget(new VIcon(VIcons::inventory, 18, AppTheme::of(this).colorScheme.primary, this));
    auto *title =
        new VText(tr(u"Variants"_qs, u"المتغيرات"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    title->setObjectName(QStringLiteral("variantsTitle"));
    head->addWidget(title, 1);
    auto *add =
        new VButton(tr(u"Add Variant"_qs, u"إضافة متغير"_qs), VButtonVariant::accentOutlined, VButtonSize::sm, this);
    add->setObjectName(QStringLiteral("addVariantButton"));
    add->setDsIcon(VIcons::plus);
    // A local copy is called, so the callback lives to its end even if opening the sheet destroys
    // this section. An empty optional asks for a new variant; a tile passes its own.
    add->setOnPressed([this] {
        const OpenSheet open = m_openSheet;
        open(std::nullopt);
    });
    head->addWidget(add);
    column->addLayout(head);
    m_rows->setSpacing(0);
    column->addLayout(m_rows);

    auto *busy = new QProgressBar(this);
    busy->setObjectName(QStringLiteral("variantsLoading"));
    // Equal bounds of 0 make Qt show a moving busy bar instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 4);
    m_rows->addWidget(busy, 0, Qt::AlignHCenter);

    // Both callbacks capture this, so the watch is a member and goes with the section. The bar is
    // added first: put in after a result, it would stay under the rows.
    m_watch = scope.service<ProductVariantRepository>().watchByProduct(
        productId, [this](const std::vector<ProductVariant> &rows) { showVariants(rows); },
        [this](const QString &error) {
            // The same English text in both languages, as the read's own error is English.
            auto *text = new VText(u"Error: "_qs + error,
                                   AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::danger), this);
            text->setObjectName(QStringLiteral("variantsError"));
            showMessage(text);
        });
}

// Defined here because the header only declares QueryWatch, and unique_ptr needs the full type to
// delete it.
VariantsSection::~VariantsSection() = default;

void VariantsSection::showMessage(QWidget *content)
{
    // takeAt hands over the layout item but not its widget, so each is disposed of separately. The
    // widget waits for the event loop, as a tile in it may still be running its tap.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    m_rows->addWidget(content);
}

void VariantsSection::showVariants(const std::vector<ProductVariant> &variants)
{
    if (variants.empty()) {
        auto *none = new QWidget(this);
        none->setObjectName(QStringLiteral("variantsEmpty"));
        auto *row = new QHBoxLayout(none);
        row->setContentsMargins(0, 8, 0, 8);
        row->addStretch(1);
        row->addWidget(new VIcon(VIcons::inventory, 18, AppColors::muted, none));
        row->addWidget(new VText(ResponsiveContext::localized(this, u"No variants"_qs, u"لا توجد متغيرات"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), none));
        row->addStretch(1);
        showMessage(none);
        return;
    }
    auto *list = new QWidget(this);
    list->setObjectName(QStringLiteral("variantsList"));
    auto *column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (const ProductVariant &variant : variants) {
        // The callback holds its own copy of the variant, since the vector is only borrowed for
        // this call. The list is the tiles' parent, so replacing it removes them too.
        column->addWidget(new VariantTile(
            variant, m_scope.service<ImageLoader>(),
            [this, variant] {
                const OpenSheet open = m_openSheet;
                open(variant);
            },
            list));
    }
    showMessage(list);
}
