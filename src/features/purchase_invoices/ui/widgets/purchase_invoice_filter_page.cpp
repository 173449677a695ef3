/*
 * Builds the editors of a filter sheet around one working copy of the filter, read with pending()
 * and replaced with setPending(). An editor is filled from that copy when makeBody() creates it,
 * and its callback writes a changed copy back. refreshed() then carries the copy to whichever
 * editors are open and restarts the match count, while summary() words a section from the copy
 * alone, open or closed. The position of a section in the options list, its Section value and the
 * int passed around must agree.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_labels.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_product_body.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/widgets/v_icons.h"

#include <QDebug>

namespace {
using PiSection = PurchaseInvoiceFilterPage::Section;
using PiSheetChanges = PurchaseInvoicesFilterState::Changes;

constexpr VSheet::DragRange piSheetHeights{0.5, 0.85, 0.95};

QString piSheetWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

FilterSheetPage::Options purchaseInvoiceSheet()
{
    return {
        .objectName = u"purchaseInvoiceFilterPage"_qs,
        .scrollName = u"purchaseInvoiceFilterScroll"_qs,
        .titleEn = u"Filter"_qs,
        .titleAr = u"تصفية"_qs,
        // In the order of PurchaseInvoiceFilterPage::Section.
        .sections =
            {
                {u"invoiceNumber"_qs, VIcons::barcode, u"Invoice number"_qs, u"رقم الفاتورة"_qs},
                {u"status"_qs, VIcons::check, u"Status"_qs, u"الحالة"_qs},
                {u"date"_qs, VIcons::calendar, u"Date"_qs, u"التاريخ"_qs},
                {u"supplier"_qs, VIcons::user, u"Supplier"_qs, u"المورّد"_qs},
                {u"product"_qs, VIcons::inventory, u"Product"_qs, u"المادة"_qs},
                {u"amount"_qs, VIcons::cash, u"Invoice amount"_qs, u"مبلغ الفاتورة"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = piSheetHeights,
        .amount = {},
        // The shortest text that reads back the same number, always with a fractional part.
        .amountText = &OrderText::plainReal,
    };
}

FilterChoiceChip::Look piSheetDot(const std::optional<QColor> &color)
{
    FilterChoiceChip::Look look;
    look.dot = color;
    return look;
}

FilterChoiceChip::Look piSheetIcon(VIconData glyph)
{
    FilterChoiceChip::Look look;
    look.icon = glyph;
    return look;
}

// Turns a choice's key back into the enum by its position in the names table, so the table must
// follow the enumerators, counted from 0. With "desc" the loop stops at the index of that name and
// casts it. A null or unknown key gives AmountSort::none.
AmountSort piSheetSortNamed(const std::optional<QString> &name)
{
    const auto &names = FilterEnumNames<AmountSort>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name && *name == QLatin1String(names[i]))
            return AmountSort(i);
    }
    return AmountSort::none;
}

// Returns the body with its own type, so a new widget can be named and returned in one expression.
template <class Body> Body *piSheetNamed(Body *body, const char *name)
{
    body->setObjectName(QString::fromLatin1(name));
    return body;
}
} // namespace

// The scope is kept by reference and must outlive the page. An empty clock is replaced by
// DateTime::now, since calling an empty std::function throws.
PurchaseInvoiceFilterPage::PurchaseInvoiceFilterPage(AppScope &scope, PurchaseInvoicesFilterState initial, Clock clock,
                                                     QWidget *parent)
    : FilterSheetPageOf(purchaseInvoiceSheet(), std::move(initial), parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    // Done here and not in a base constructor: a virtual call made there would not reach this
    // class's overrides, and m_scope and m_clock, which those overrides use, would not be set yet.
    refresh();
}

PurchaseInvoiceFilterPage::~PurchaseInvoiceFilterPage() = default;

PurchaseInvoiceFilterPage *PurchaseInvoiceFilterPage::open(QWidget *context, AppScope &scope,
                                                           PurchaseInvoicesFilterState initial, Clock clock)
{
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *page = new PurchaseInvoiceFilterPage(scope, std::move(initial), std::move(clock), context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<PurchaseInvoicesFilterState>>
PurchaseInvoiceFilterPage::show(QWidget *context, AppScope &scope, PurchaseInvoicesFilterState initial, Clock clock)
{
    // The page is open before the first wait, and the answer task lives in a local of this
    // coroutine until it finishes. With a null context open() makes no page, so answer() is handed
    // a null pointer.
    auto answered = answer(open(context, scope, std::move(initial), std::move(clock)));
    co_return co_await answered;
}

// The texts and starting values are fixed when the body is made; later changes of the values reach
// it through refreshed(). The callbacks hold this page's pointer, so a body must not call them
// after the page is gone.
QWidget *PurchaseInvoiceFilterPage::makeBody(int section, QWidget *holder)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseInvoicesFilterState &s = pending();
    // Reads pending() again at the time of the edit, not when the body was made. If a supplier is
    // picked and then a name typed, the second edit builds on the copy that already has the
    // supplier. Fields not named in the changes stay as they are.
    auto update = [this](const PiSheetChanges &changes) { setPending(pending().copyWith(changes)); };
    switch (PiSection(section)) {
    case PiSection::invoiceNumber:
        return piSheetNamed(new FilterTextCondition(
                                s.invoiceNumber(),
                                [update](TextFilter value) { update({.invoiceNumber = std::move(value)}); },
                                piSheetWord(rtl, u"e.g. INV-001", u"مثال: INV-001"), holder),
                            "invoiceNumberCondition");
    case PiSection::status: {
        // The null key stands for no status and has no dot; the offered statuses follow in their
        // own order.
        std::vector<FilterSingleChoiceBody::Option> options{{std::nullopt, FilterLabels::all(rtl)}};
        for (const QString &value : PurchaseInvoiceFilterLabels::offeredStatuses()) {
            const std::optional<QString> status = value;
            options.push_back({status, PurchaseInvoiceFilterLabels::status(status, rtl),
                               piSheetDot(PurchaseInvoiceFilterLabels::statusColor(status))});
        }
        // Edits of other sections also leave .status empty, so an empty value alone cannot mean
        // "remove the status". Choosing All therefore sends clearStatus as true, while choosing
        // "paid" sends the value with clearStatus false.
        return piSheetNamed(
            new FilterSingleChoiceBody(
                u"statusChip_"_qs, std::move(options), s.status(),
                [update](const std::optional<QString> &value) { update({.status = value, .clearStatus = !value}); },
                holder),
            "statusSection");
    }
    case PiSection::date:
        return piSheetNamed(new FilterDateBody(
                                FilterDatePresets::shopPeriods(), m_clock, s.dateRange(),
                                [update](const DateRange &range) { update({.dateRange = range}); }, holder),
                            "dateSection");
    case PiSection::supplier:
        return piSheetNamed(
            new FilterPartyBody(
                m_scope.appDatabase(),
                {u"supplier"_qs, u"is_supplier = 1"_qs, piSheetWord(rtl, u"Supplier name…", u"اسم المورّد…"),
                 piSheetWord(rtl, u"No suppliers", u"لا يوجد مورّدون")},
                s.supplierIds(), s.supplierName(), [update](const QStringList &ids) { update({.supplierIds = ids}); },
                [update](const TextFilter &name) { update({.supplierName = name}); }, holder),
            "supplierSection");
    // This body returns a whole state rather than a set of changes, and it replaces the working
    // copy outright. It builds that state from its own copy, so refreshed() must keep that copy
    // current or an edit here would undo changes made in other sections.
    case PiSection::product:
        return piSheetNamed(new PurchaseInvoiceProductBody(
                                m_scope.appDatabase(), s,
                                [this](const PurchaseInvoicesFilterState &next) { setPending(next); }, holder),
                            "purchaseInvoiceProductBody");
    // The two text controllers and commitAmount() come from the base page, not from this body.
    // That is why refreshed() has no branch for the amount.
    case PiSection::amount:
        return piSheetNamed(new FilterRangeBody(
                                minController(), maxController(), [this] { commitAmount(); }, holder),
                            "amountRange");
    // Unlike the status, "no sort" is a named choice here: its key is "none", not null, so the
    // current key matches a chip in the default state too.
    case PiSection::sort: {
        std::vector<FilterSingleChoiceBody::Option> options{
            {u"none"_qs, PurchaseInvoiceFilterLabels::sortChoice(AmountSort::none, rtl), piSheetIcon(VIcons::clock)},
            {u"desc"_qs, PurchaseInvoiceFilterLabels::sortChoice(AmountSort::desc, rtl),
             piSheetIcon(VIcons::arrowDown)},
            {u"asc"_qs, PurchaseInvoiceFilterLabels::sortChoice(AmountSort::asc, rtl), piSheetIcon(VIcons::arrowUp)},
        };
        return piSheetNamed(
            new FilterSingleChoiceBody(
                u"sortChip_"_qs, std::move(options), QString::fromLatin1(FilterEnum::name(s.sort())),
                [update](const std::optional<QString> &value) { update({.sort = piSheetSortNamed(value)}); }, holder),
            "sortSection");
    }
    }
    // Reached for a number outside Section; the caller then gets no body.
    return nullptr;
}

// body() gives null for a closed section, and qobject_cast passes null through, so closed sections
// are skipped. A new section with its own editor needs a branch here, or an open body keeps
// showing old values after the working copy changes from elsewhere.
void PurchaseInvoiceFilterPage::refreshed()
{
    const PurchaseInvoicesFilterState &s = pending();
    if (auto *number = qobject_cast<FilterTextCondition *>(body(int(PiSection::invoiceNumber))))
        number->setValue(s.invoiceNumber());
    if (auto *status = qobject_cast<FilterSingleChoiceBody *>(body(int(PiSection::status))))
        status->setCurrent(s.status());
    if (auto *date = qobject_cast<FilterDateBody *>(body(int(PiSection::date))))
        date->setRange(s.dateRange());
    if (auto *supplier = qobject_cast<FilterPartyBody *>(body(int(PiSection::supplier))))
        supplier->setValue(s.supplierIds(), s.supplierName());
    if (auto *product = qobject_cast<PurchaseInvoiceProductBody *>(body(int(PiSection::product))))
        product->setState(s);
    if (auto *sort = qobject_cast<FilterSingleChoiceBody *>(body(int(PiSection::sort))))
        sort->setCurrent(QString::fromLatin1(FilterEnum::name(s.sort())));
    row(PiSection::status)->setIconColor(PurchaseInvoiceFilterLabels::statusColor(s.status()));
    // Starts a count for the working copy as it stands when this function is called. A failed
    // count is logged and its handler reports no number to onCount.
    watchCount([this](std::function<void(int)> onCount) {
        return PurchaseInvoicesFilterQuery::watchMatchCount(
            m_scope.appDatabase(), pending(), std::move(onCount), [](const QString &error) {
                qWarning().noquote() << "PurchaseInvoiceFilterPage: counting failed:" << error;
            });
    });
}

// Works from the working copy and never asks a body, so a closed section can be worded too. The
// date uses the injected clock, which lets its wording depend on a time the caller controls.
QString PurchaseInvoiceFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseInvoicesFilterState &s = pending();
    switch (PiSection(section)) {
    case PiSection::invoiceNumber:
        return FilterLabels::text(s.invoiceNumber(), rtl);
    case PiSection::status:
        return PurchaseInvoiceFilterLabels::status(s.status(), rtl);
    case PiSection::date:
        return FilterLabels::dateSummary(s.dateRange(), rtl, m_clock());
    case PiSection::supplier:
        return FilterLabels::picked(s.supplierIds(), s.supplierName(), rtl);
    case PiSection::product:
        return PurchaseInvoiceProductBody::summary(s, rtl);
    case PiSection::amount:
        return PurchaseInvoiceFilterLabels::amount(s.amountRange(), rtl);
    case PiSection::sort:
        return PurchaseInvoiceFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
