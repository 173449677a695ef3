/*
 * Builds the card for one tax in a single pass: the rate tile, then the texts, then the switch and
 * default button. The card has no way to update itself; after a change the screen makes new cards
 * from the new list. User input leaves through the three callbacks in Actions, each given the tax
 * as it was when the card was built.
 */
#include "features/tax/ui/widgets/tax_card.h"

#include "core/theme/app_theme.h"
#include "features/tax/providers/tax_providers.h"
#include "features/tax/ui/widgets/tax_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

TaxCard::TaxCard(const TaxConfig &tax, Actions actions, QWidget *parent) : VCard(nullptr, parent)
{
    setObjectName(u"taxCard:"_qs + tax.id);
    setPadding(QMargins(14, 12, 12, 12));
    auto *body = new QWidget(this);
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);

    auto *tile = new QWidget(body);
    tile->setFixedSize(56, 56);
    tile->setObjectName(QStringLiteral("taxRateTile"));
    const bool dark = AppTheme::of(parent ? parent : this).isDark();
    // Four cases: an active tax gets the accent fill and an inactive one a neutral fill, each in a
    // dark or light shade. The shade is picked once, at construction.
    const QColor fill = tax.isActive ? (dark ? AppColors::accentSoftDark : AppColors::accentSoft)
                                     : (dark ? AppColors::darkSunken : AppColors::paper2);
    // A plain child widget does not paint its palette's window colour by itself; without this the
    // fill set below would not show.
    tile->setAutoFillBackground(true);
    QPalette palette = tile->palette();
    palette.setColor(QPalette::Window, fill);
    tile->setPalette(palette);
    auto *tileLayout = new QVBoxLayout(tile);
    tileLayout->setContentsMargins(2, 2, 2, 2);
    // One decimal at most fits the small tile: 15 reads "15%", 7.5 reads "7.5%" and 12.34 reads
    // "12.3%".
    m_rate = new VText(TaxProviders::rateText(tax.rate, 1) + u'%',
                       AppTextStyle::fromMetrics(AppTypeScale::titleMedium,
                                                 tax.isActive ? AppColors::accent : AppColors::muted),
                       tile);
    m_rate->setObjectName(QStringLiteral("taxRate"));
    m_rate->setAlignment(Qt::AlignCenter);
    tileLayout->addWidget(m_rate, 0, Qt::AlignCenter);
    row->addWidget(tile, 0, Qt::AlignVCenter);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    // Struck through when out of use; the name stays the same text, to find and to read aloud.
    m_name = new VText(TaxTexts::name(tax, parent),
                       AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}).withStrikeOut(!tax.isActive), body);
    m_name->setObjectName(QStringLiteral("taxName"));
    m_name->setMaxLines(1);
    m_name->setOverflow(Qt::ElideRight);
    if (!tax.isActive)
        m_name->setThemedColor(AppColors::muted, AppColors::darkInk2);
    titleRow->addWidget(m_name, 1);
    // Depends on the flag alone, so a default that is switched off still carries its badge. For
    // other taxes m_badge stays null, and defaultBadge() returns null.
    if (tax.isDefault) {
        auto *badge = new VStatusBadge(u"★ "_qs + ResponsiveContext::localized(parent, u"Default"_qs, u"افتراضي"_qs),
                                       VBadgeStatus::pending, VBadgeVariant::warn, body);
        badge->setObjectName(QStringLiteral("taxDefaultBadge"));
        m_badge = badge;
        titleRow->addWidget(badge, 0, Qt::AlignVCenter);
    }
    texts->addLayout(titleRow);
    auto *detail = new QHBoxLayout;
    detail->setSpacing(8);
    auto *type = new VStatusBadge(TaxTexts::type(tax.type, parent), VBadgeStatus::draft, VBadgeVariant::info, body);
    type->setObjectName(QStringLiteral("taxTypeChip"));
    detail->addWidget(type, 0, Qt::AlignVCenter);
    if (tax.description && !tax.description->isEmpty()) {
        auto *description =
            new VText(*tax.description, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body);
        description->setObjectName(QStringLiteral("taxDescription"));
        description->setThemedColor(AppColors::muted, AppColors::darkInk2);
        description->setMaxLines(1);
        description->setOverflow(Qt::ElideRight);
        detail->addWidget(description, 1);
    } else {
        // Takes up the room the description would have had, so the type chip keeps its place at
        // the start of the row.
        detail->addStretch(1);
    }
    texts->addLayout(detail);
    row->addLayout(texts, 1);

    auto *end = new QVBoxLayout;
    end->setSpacing(2);
    m_active = new QCheckBox(body);
    m_active->setObjectName(QStringLiteral("taxActiveSwitch"));
    m_active->setChecked(tax.isActive);
    m_active->setAccessibleName(ResponsiveContext::localized(parent, u"Active"_qs, u"مفعلة"_qs));
    // clicked comes from the user's action and not from setChecked(), so the initial state set
    // above reports nothing. The tax is captured by value, because the constructor's reference
    // points into a list that is replaced on the next render. The callback must not be empty:
    // calling an empty std::function throws.
    connect(m_active, &QCheckBox::clicked, this, [toggle = actions.toggleActive, tax] { toggle(tax); });
    end->addWidget(m_active, 0, Qt::AlignHCenter);
    // An inactive default has neither this button nor a way to lose its badge here; m_setDefault
    // is null whenever the button is left out.
    if (tax.isActive && !tax.isDefault) {
        m_setDefault = new VButton(ResponsiveContext::localized(parent, u"Set Default"_qs, u"تعيين"_qs),
                                   VButtonVariant::ghost, VButtonSize::sm, body);
        m_setDefault->setObjectName(QStringLiteral("taxSetDefaultButton"));
        m_setDefault->setOnPressed([set = actions.setDefault, tax] { set(tax); });
        end->addWidget(m_setDefault, 0, Qt::AlignHCenter);
    }
    row->addLayout(end);
    setChild(body);
    setOnTap([edit = actions.edit, tax] { edit(tax); });
}
