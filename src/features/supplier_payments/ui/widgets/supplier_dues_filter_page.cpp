/*
 * Builds the dues filter sheet: four sections that edit a pending copy of the filter. makeBody()
 * creates a section's editor from the pending values, and the editor's callbacks write back
 * through setPending(). refreshed() carries the pending values into the editors that exist, and
 * summary() words them for the section rows. open() creates and presents the page, while show()
 * also waits for the answer. Section numbers tie it all together, so the option list and the
 * Section enum must keep the same order.
 */
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/widgets/v_icons.h"

namespace {
using DuesSection = SupplierDuesFilterPage::Section;
using DuesChanges = SupplierDuesFilterState::Changes;

constexpr VSheet::DragRange duesSheetHeights{0.5, 0.78, 0.95};

QString duesSheetWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// The position in sections is the number that makeBody(), summary() and refreshed() cast to or
// from Section: balance is entry 1 here and Section::balance is 1. A section added or moved here
// must be added or moved in the enum as well.
FilterSheetPage::Options supplierDuesSheet()
{
    return {
        .objectName = u"supplierDuesFilterPage"_qs,
        .scrollName = u"supplierDuesFilterScroll"_qs,
        .titleEn = u"Filter dues"_qs,
        .titleAr = u"تصفية المستحقات"_qs,
        .sections =
            {
                {u"supplier"_qs, VIcons::user, u"Supplier"_qs, u"المورّد"_qs},
                {u"balance"_qs, VIcons::bank, u"Balance"_qs, u"حالة الرصيد"_qs},
                {u"outstanding"_qs, VIcons::cash, u"Outstanding range"_qs, u"نطاق المستحق"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = duesSheetHeights,
        .amount = {},
        .amountText = &OrderText::plainReal,
    };
}

// Turns an option's name back into its enum value. The index becomes the value, so a name found at
// position 2 gives E(2), and the names must stand in the enum's order, counted from 0 without
// gaps. No name, or one not in the table, gives the fallback.
template <class E> E duesNamed(const std::optional<QString> &name, E fallback)
{
    const auto &names = FilterEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name && *name == QLatin1String(names[i]))
            return E(i);
    return fallback;
}

// Returns the body with its own type, so it can be created, named and returned in one expression.
template <class Body> Body *duesBody(Body *body, const char *name)
{
    body->setObjectName(QString::fromLatin1(name));
    return body;
}
} // namespace

SupplierDuesFilterPage::SupplierDuesFilterPage(AppScope &scope, SupplierDuesFilterState initial, int resultCount,
                                               QWidget *parent)
    : FilterSheetPageOf(supplierDuesSheet(), std::move(initial), parent), m_scope(scope), m_resultCount(resultCount)
{
    // Called here because the base constructor cannot reach this class's overrides, and
    // refreshed() needs m_resultCount to be set.
    refresh();
}

SupplierDuesFilterPage::~SupplierDuesFilterPage() = default;

SupplierDuesFilterPage *SupplierDuesFilterPage::open(QWidget *context, AppScope &scope, SupplierDuesFilterState initial,
                                                     int resultCount)
{
    // The context is needed for its window, so without one no page is made and callers get null.
    if (!context)
        return nullptr;
    // The window is the page's parent, so a page still alive when the window is destroyed goes
    // with it. The page keeps scope as a reference, so scope must outlive it.
    auto *page = new SupplierDuesFilterPage(scope, std::move(initial), resultCount, context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<SupplierDuesFilterState>>
SupplierDuesFilterPage::show(QWidget *context, AppScope &scope, SupplierDuesFilterState initial, int resultCount)
{
    // The task is a named local, so it lives in the coroutine's frame for as long as the sheet is
    // awaited.
    auto answered = answer(open(context, scope, std::move(initial), resultCount));
    co_return co_await answered;
}

// Makes the editor for one section, filled from the pending filter. The options carry enum names
// as strings, and duesNamed() turns the chosen one back into a value.
QWidget *SupplierDuesFilterPage::makeBody(int section, QWidget *holder)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierDuesFilterState &s = pending();
    // Reads pending() at the time of the edit, not when the body is built, so edits add up:
    // choosing owes and then desc copies a filter that already has owes. Callbacks capture this
    // lambda by value, since it is gone once makeBody() returns.
    auto update = [this](const DuesChanges &changes) { setPending(pending().copyWith(changes)); };
    switch (DuesSection(section)) {
    case DuesSection::supplier:
        // Picked ids and the typed name are two parts of the filter, and each callback names the
        // one it changes.
        return duesBody(new FilterPartyBody(
                            m_scope.appDatabase(),
                            {.name = u"supplier"_qs,
                             .roleTerm = u"is_supplier = 1"_qs,
                             .hint = duesSheetWord(rtl, u"Supplier name…", u"اسم المورّد…"),
                             .emptyText = duesSheetWord(rtl, u"No suppliers", u"لا يوجد مورّدون"),
                             .maxRows = 4},
                            s.supplierIds(), s.supplierName(),
                            [update](const QStringList &ids) { update({.supplierIds = ids}); },
                            [update](const TextFilter &name) { update({.supplierName = name}); }, holder),
                        "supplierSection");
    case DuesSection::balance: {
        std::vector<FilterSingleChoiceBody::Option> options;
        // This list sets the order of the chips, independent of the enum's order; a status left
        // out could not be chosen.
        for (BalanceStatus status :
             {BalanceStatus::any, BalanceStatus::owes, BalanceStatus::overpaid, BalanceStatus::settled}) {
            FilterChoiceChip::Look look;
            // statusColor() would give any the same green as settled, so the dot is left unset for
            // it.
            if (status != BalanceStatus::any)
                look.dot = SupplierDuesFilterLabels::statusColor(status);
            options.push_back({QString::fromLatin1(FilterEnum::name(status)),
                               SupplierDuesFilterLabels::balanceChoice(status, rtl), look});
        }
        return duesBody(new FilterSingleChoiceBody(
                            u"balanceChip_"_qs, std::move(options),
                            QString::fromLatin1(FilterEnum::name(s.balanceStatus())),
                            [update](const std::optional<QString> &value) {
                                // A cleared choice arrives without a value and becomes any, which
                                // takes the balance limit off.
                                update({.balanceStatus = duesNamed(value, BalanceStatus::any)});
                            },
                            holder),
                        "balanceSection");
    }
    case DuesSection::outstanding:
        // The fields work on the page's own two controllers, and commitAmount() is called for
        // their edits. The FilterSheetRange specialization in the header ties them to
        // outstandingRange.
        return duesBody(new FilterRangeBody(
                            minController(), maxController(), [this] { commitAmount(); }, holder),
                        "outstandingRange");
    case DuesSection::sort: {
        std::vector<FilterSingleChoiceBody::Option> options;
        for (AmountSort sort : {AmountSort::none, AmountSort::desc, AmountSort::asc}) {
            FilterChoiceChip::Look look;
            // The arrows match the active chip's: down for desc, up for asc. The clock stands for
            // none, which has no chip there.
            look.icon = sort == AmountSort::none   ? VIcons::clock
                        : sort == AmountSort::desc ? VIcons::arrowDown
                                                   : VIcons::arrowUp;
            options.push_back(
                {QString::fromLatin1(FilterEnum::name(sort)), SupplierDuesFilterLabels::sortChoice(sort, rtl), look});
        }
        return duesBody(
            new FilterSingleChoiceBody(
                u"sortChip_"_qs, std::move(options), QString::fromLatin1(FilterEnum::name(s.sort())),
                [update](const std::optional<QString> &value) { update({.sort = duesNamed(value, AmountSort::none)}); },
                holder),
            "sortSection");
    }
    }
    // Reached with a number outside the four sections.
    return nullptr;
}

// Brings the open editors in line with the pending filter, for changes that did not start in them.
// The range section is absent because its text is in the page's controllers.
void SupplierDuesFilterPage::refreshed()
{
    const SupplierDuesFilterState &s = pending();
    // body() is null for a collapsed section, and qobject_cast passes null through, so that
    // section is skipped; makeBody() reads the pending values when it is opened.
    if (auto *supplier = qobject_cast<FilterPartyBody *>(body(int(DuesSection::supplier))))
        supplier->setValue(s.supplierIds(), s.supplierName());
    if (auto *balance = qobject_cast<FilterSingleChoiceBody *>(body(int(DuesSection::balance))))
        balance->setCurrent(QString::fromLatin1(FilterEnum::name(s.balanceStatus())));
    if (auto *sort = qobject_cast<FilterSingleChoiceBody *>(body(int(DuesSection::sort))))
        sort->setCurrent(QString::fromLatin1(FilterEnum::name(s.sort())));
    // The screen's count of what its applied filter shows, whatever is edited here.
    setMatchCount(m_resultCount);
}

// Describes the pending filter, not the applied one, so the rows show edits before Apply.
QString SupplierDuesFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierDuesFilterState &s = pending();
    switch (DuesSection(section)) {
    case DuesSection::supplier:
        return FilterLabels::picked(s.supplierIds(), s.supplierName(), rtl);
    case DuesSection::balance:
        // Uses the summary words, while the chips inside the section use balanceChoice(); the two
        // differ for owes in Arabic.
        return SupplierDuesFilterLabels::balanceSummary(s.balanceStatus(), rtl);
    case DuesSection::outstanding:
        return FilterLabels::amountSummary(s.outstandingRange(), rtl);
    case DuesSection::sort:
        return SupplierDuesFilterLabels::sortSummary(s.sort(), rtl);
    }
    return {};
}
