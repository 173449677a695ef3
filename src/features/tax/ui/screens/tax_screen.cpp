/*
 * Shows the default tax in a banner above a searchable list of cards and opens the sheet that adds
 * or edits a tax. Data runs in a circle: the buttons, the cards and the search field change the
 * repository, the choices or the search store, whose changed signals lead to render(), which reads
 * all three afresh. render() puts the filtered taxes in m_shown and tells the list page the number
 * of rows; the page gets its cards from buildCard() by index.
 */
#include "features/tax/ui/screens/tax_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/tax/providers/tax_list_choices.h"
#include "features/tax/providers/tax_providers.h"
#include "features/tax/providers/tax_search.h"
#include "features/tax/ui/widgets/tax_card.h"
#include "features/tax/ui/widgets/tax_sheet.h"
#include "features/tax/ui/widgets/tax_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

TaxScreen::TaxScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_taxes(scope.service<TaxRepository>()), m_add(new VFloatingAddButton(this))
{
    setObjectName(QStringLiteral("taxScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const int side = int(ResponsiveContext::contentPadding(this));

    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(side, 12, side, 4);
    auto *title =
        new VText(tr(u"Tax"_qs, u"الضرائب"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), this);
    title->setObjectName(QStringLiteral("taxTitle"));
    bar->addWidget(title, 1);
    // The action and the list page below share the same store and the key "taxes". A different key
    // in one of them would part the chosen view mode from the list it is meant for.
    auto *modeAction = new ListViewModeAction(
        modes, QStringLiteral("taxes"),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    modeAction->setObjectName(QStringLiteral("taxViewMode"));
    bar->addWidget(modeAction);
    m_inactive = new VIconButton(VIcons::eyeOff, QString(), VButtonVariant::ghost, this);
    m_inactive->setObjectName(QStringLiteral("taxInactiveButton"));
    TaxListChoices &choices = scope.service<TaxListChoices>();
    // Flips the stored choice and nothing else; the icon, the tooltip and the list follow in
    // render() through the changed signal.
    m_inactive->setOnPressed([&choices] { choices.setShowInactive(!choices.showInactive()); });
    bar->addWidget(m_inactive);
    column->addLayout(bar);

    // The default's banner: a star, the caption, the name with its rate, and the type.
    auto *banner = new VCard(nullptr, this);
    m_banner = banner;
    banner->setObjectName(QStringLiteral("taxDefaultBanner"));
    banner->setBorderColor(AppColors::warnBright);
    banner->setPadding(QMargins(14, 10, 14, 10));
    auto *bannerBody = new QWidget(banner);
    auto *bannerRow = new QHBoxLayout(bannerBody);
    bannerRow->setContentsMargins(0, 0, 0, 0);
    bannerRow->setSpacing(10);
    auto *star = new VText(u"★"_qs, AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, AppColors::warn), bannerBody);
    bannerRow->addWidget(star, 0, Qt::AlignVCenter);
    auto *bannerTexts = new QVBoxLayout;
    bannerTexts->setSpacing(2);
    auto *caption = new VText(tr(u"Default Tax"_qs, u"الضريبة الافتراضية"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), bannerBody);
    caption->setThemedColor(AppColors::muted, AppColors::darkInk2);
    bannerTexts->addWidget(caption);
    // Starts empty, as does the type label: render() fills both whenever there is a default to
    // show.
    m_bannerText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), bannerBody);
    m_bannerText->setObjectName(QStringLiteral("taxBannerText"));
    bannerTexts->addWidget(m_bannerText);
    bannerRow->addLayout(bannerTexts, 1);
    m_bannerType = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::labelMedium, AppColors::info), bannerBody);
    m_bannerType->setObjectName(QStringLiteral("taxBannerType"));
    bannerRow->addWidget(m_bannerType, 0, Qt::AlignVCenter);
    banner->setChild(bannerBody);
    auto *bannerMargins = new QHBoxLayout;
    bannerMargins->setContentsMargins(side, 4, side, 4);
    bannerMargins->addWidget(banner);
    column->addLayout(bannerMargins);

    // The index handed to the callback is a position in m_shown, not in the repository's list,
    // which may hold more taxes.
    m_list = new SearchableListPage(
        modes, QStringLiteral("taxes"), [this](int index, QWidget *rowParent) { return buildCard(index, rowParent); },
        this);
    m_list->setObjectName(QStringLiteral("taxList"));
    SearchText &search = scope.service<TaxSearch>();
    // The kept text is put back before the connections are made, so restoring it does not write to
    // the store or call render() while the screen is still being built.
    m_list->setSearchText(search.text());
    connect(m_list, &SearchableListPage::searchChanged, &search, &SearchText::setText);
    connect(&search, &SearchText::changed, this, &TaxScreen::render);
    VEmptyState *empty = m_list->emptyState();
    empty->setTitle(tr(u"No tax configurations found"_qs, u"لا توجد إعدادات ضريبية"_qs));
    empty->setDsIcon(VIcons::invoice);
    empty->setTone(VEmptyTone::neutral);
    empty->setActionLabel(tr(u"Add Tax"_qs, u"إضافة ضريبة"_qs));
    empty->setOnAction([this] { showSheet(); });
    column->addWidget(m_list, 1);

    m_add->setObjectName(QStringLiteral("taxAddButton"));
    m_add->setTooltip(tr(u"Add Tax"_qs, u"إضافة ضريبة"_qs));
    m_add->setOnPressed([this] { showSheet(); });
    // The button was created in the initializer list, before its siblings, and Qt stacks later
    // siblings above earlier ones. Without raising it, the list would cover it.
    m_add->raise();

    connect(m_taxes.get(), &TaxRepository::changed, this, &TaxScreen::render);
    connect(&choices, &TaxListChoices::changed, this, &TaxScreen::render);
    // The signals report later changes only, so the first fill is made here, once the widgets
    // render() touches exist.
    render();
}

TaxScreen::~TaxScreen() = default;

void TaxScreen::render()
{
    const bool showInactive = m_scope.service<TaxListChoices>().showInactive();
    // The icon shows the present state, an open eye while inactive taxes are listed, whereas the
    // tooltip names what a press will do.
    m_inactive->setDsIcon(showInactive ? VIcons::eye : VIcons::eyeOff);
    m_inactive->setTooltip(showInactive ? ResponsiveContext::localized(this, u"Hide Inactive"_qs, u"إخفاء المعطلة"_qs)
                                        : ResponsiveContext::localized(this, u"Show Inactive"_qs, u"إظهار المعطلة"_qs));
    // Taken from the whole list rather than the filtered one, so a search that leaves the default
    // out does not hide the banner.
    const std::optional<TaxConfig> fallback = TaxProviders::defaultTax(m_taxes->taxes());
    m_banner->setVisible(fallback.has_value());
    if (fallback) {
        // With two decimals a rate of 7.5 reads "(7.50%)" here, though the card shows "7.5%"; a
        // rate of 15 reads "15%" in both.
        m_bannerText->setText(TaxTexts::name(*fallback, this) + u" ("_qs + TaxProviders::rateText(fallback->rate, 2) +
                              u"%)"_qs);
        m_bannerType->setText(TaxTexts::type(fallback->type, this));
    }
    // Must be set before showRows(), since buildCard() looks up its rows in m_shown.
    m_shown = TaxProviders::filtered(m_taxes->taxes(), m_scope.service<TaxSearch>().text(), showInactive);
    m_list->showRows(int(m_shown.size()));
}

QWidget *TaxScreen::buildCard(int index, QWidget *parent)
{
    // This reference is good only until the next render() replaces m_shown; the card's handlers
    // hold copies of the tax for that reason. at() throws on an index outside the list.
    const TaxConfig &tax = m_shown.at(std::size_t(index));
    QPointer<TaxScreen> self(this);
    std::shared_ptr<TaxRepository> taxes = m_taxes;
    TaxCard::Actions actions{
        [self](const TaxConfig &t) {
            if (self)
                self->showSheet(t);
        },
        // Queued: the change rebuilds the list, and with it the card whose switch is reporting.
        [this, taxes](const TaxConfig &t) {
            // The screen is the context object, so Qt drops the waiting call if the screen is
            // destroyed first. The id is captured by value and the repository by shared pointer,
            // so neither depends on the card still being there.
            QMetaObject::invokeMethod(this, [taxes, id = t.id] { taxes->toggleActive(id); }, Qt::QueuedConnection);
        },
        [this, taxes](const TaxConfig &t) {
            // Queued for the same reason: setDefault() emits changed() too, while the pressed
            // button is still in its handler.
            QMetaObject::invokeMethod(this, [taxes, id = t.id] { taxes->setDefault(id); }, Qt::QueuedConnection);
        }};
    return new TaxCard(tax, std::move(actions), parent);
}

void TaxScreen::showSheet(std::optional<TaxConfig> tax)
{
    // Without a tax the sheet adds a new one; with one it edits it. A saved change comes back
    // through the repository's changed signal, so no result is awaited here.
    TaxSheet::open(this, *m_taxes, std::move(tax));
}
