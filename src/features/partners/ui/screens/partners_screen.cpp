/*
 * Shows the partners as a list of cards under a summary of their capital, and routes adding,
 * editing, toggling and deleting to the repository. The screen does not edit its own rows: the
 * repository's changed() signal brings a queued restart(), and watch() takes a fresh filtered copy
 * into m_partners. buildRow() then makes cards from that copy by index.
 */
#include "features/partners/ui/screens/partners_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/partners/data/partner_repository.h"
#include "features/partners/data/partner_summary.h"
#include "features/partners/providers/partner_search.h"
#include "features/partners/ui/widgets/partner_card.h"
#include "features/partners/ui/widgets/partner_form_sheet.h"
#include "features/partners/ui/widgets/partner_summary_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/searchable_list_page.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QPointer>
#include <QVBoxLayout>

PartnersScreen::PartnersScreen(AppScope &scope, QWidget *parent)
    : CatalogueListScreen(scope, QString::fromLatin1(screenKey),
                          ResponsiveContext::localized(parent, u"Partners"_qs, u"الشركاء"_qs),
                          scope.service<PartnerSearch>(), parent),
      m_repository(scope.service<PartnerRepository>()), m_summary(new PartnerSummaryCard(this))
{
    setObjectName(QStringLiteral("PartnersScreen"));
    const QString addLabel = ResponsiveContext::localized(this, u"Add Partner"_qs, u"إضافة شريك"_qs);
    addButton()->setTooltip(addLabel);
    addButton()->setOnPressed([this] { showAddEditSheet(); });

    // The card keeps to the page's margins.
    auto *header = new QWidget(this);
    auto *inset = new QVBoxLayout(header);
    const int side = int(ResponsiveContext::contentPadding(this));
    inset->setContentsMargins(side, 12, side, 0);
    inset->addWidget(m_summary);
    setHeader(header);

    page()->grid()->setFixedMode(ListViewMode::list);
    VEmptyState *empty = page()->emptyState();
    empty->setDsIcon(VIcons::user);
    empty->setTitle(ResponsiveContext::localized(this, u"No partners found"_qs, u"لا يوجد شركاء"_qs));
    empty->setActionLabel(addLabel);
    empty->setOnAction([this] { showAddEditSheet(); });
    // A change often comes from a card's own menu or tap: the list is rebuilt on the next turn of
    // the event loop, once that card has finished handling it, never under it.
    connect(m_repository.get(), &PartnerRepository::changed, this, [this] { restart(); }, Qt::QueuedConnection);
    // The first fill comes last, as watch() writes to the summary card. It also has to start from
    // this constructor: during the base class's constructor a virtual call would not reach the
    // overrides below.
    restart();
}

std::unique_ptr<QueryWatch> PartnersScreen::watch(const QString &search)
{
    // The partners live in memory: the list and the totals are read at once.
    m_summary->setSummary(PartnerSummary::of(m_repository->partners()));
    // The copy is stored before showRows() is given its size, because buildRow() looks rows up in
    // it.
    m_partners = PartnerRepository::filtered(m_repository->partners(), search);
    showRows(int(m_partners.size()));
    // There is no query to follow; later changes arrive through the changed() connection made in
    // the constructor.
    return nullptr;
}

QWidget *PartnersScreen::buildRow(int index, QWidget *parent)
{
    PartnerCard::Actions actions{
        [this](const PartnerModel &partner) { showAddEditSheet(partner); },
        [this](const QString &id) { m_repository->toggleStatus(id); },
        [this](const PartnerModel &partner) { confirmDelete(partner); },
    };
    // An index outside the current copy throws from at() instead of reading past the end.
    return new PartnerCard(m_partners.at(std::size_t(index)), std::move(actions), parent);
}

// Without a partner the sheet opens for a new one, as the add button and the empty state use it; a
// card passes its partner to edit.
void PartnersScreen::showAddEditSheet(std::optional<PartnerModel> partner)
{
    PartnerFormSheet::open(this, m_repository, std::move(partner));
}

// The partner is taken by value because the coroutine outlives the call: the card that passed it
// may be rebuilt while the question is open, and a reference into it would dangle.
QCoro::Task<void> PartnersScreen::confirmDelete(PartnerModel partner)
{
    QPointer<PartnersScreen> self(this);
    VConfirmOptions options;
    options.destructive = true;
    auto asked = VConfirmDialog::show(this,
                                      ResponsiveContext::localized(this, u"Are you sure you want to delete this partner?"_qs,
                                                                   u"هل أنت متأكد من حذف هذا الشريك؟"_qs),
                                      ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs), options);
    const bool confirmed = co_await asked;
    // The screen may be gone by the time the answer comes, so self is tested before m_repository
    // is touched. If the partner was removed meanwhile, remove() finds no such id and changes
    // nothing.
    if (confirmed && self)
        m_repository->remove(partner.id);
}
