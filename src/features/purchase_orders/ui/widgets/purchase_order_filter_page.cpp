/*
 * Builds the sheet in which a purchase order filter is edited on a working copy. The base page
 * holds that copy, reached through pending; this class supplies the body of each section, its
 * short summary and the query that counts matching orders. An edit in a body calls back into
 * setPending with a changed copy, and refreshed carries the copy back into the bodies. The options
 * list, makeBody, refreshed and summary all work by the same Section values, so a new section has
 * to be considered in each of them.
 */
#include "features/purchase_orders/ui/widgets/purchase_order_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/data/order_text.h"
#include "features/purchase_orders/data/purchase_order_filter_query.h"
#include "features/purchase_orders/ui/widgets/purchase_order_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/widgets/v_icons.h"

#include <QDebug>

namespace {
using Section = PurchaseOrderFilterPage::Section;
using Changes = PurchaseOrdersFilterState::Changes;

// The share of the window the sheet opens at, and the two it may be dragged between.
constexpr VSheet::DragRange poSheetHeights{0.5, 0.85, 0.95};

QString poSheetWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// makeBody and summary cast a section's position in this list back to Section, so a moved entry
// would show another section's body and summary under its title.
FilterSheetPage::Options purchaseOrderSheet()
{
    return {
        .objectName = u"purchaseOrderFilterPage"_qs,
        .scrollName = u"purchaseOrderFilterScroll"_qs,
        .titleEn = u"Filter orders"_qs,
        .titleAr = u"تصفية الأوامر"_qs,
        // In the order of PurchaseOrderFilterPage::Section.
        .sections =
            {
                {u"poNumber"_qs, VIcons::barcode, u"PO number"_qs, u"رقم الأمر"_qs},
                {u"status"_qs, VIcons::check, u"Status"_qs, u"الحالة"_qs},
                {u"invoiceStatus"_qs, VIcons::invoice, u"Invoice status"_qs, u"حالة الفاتورة"_qs},
                {u"date"_qs, VIcons::calendar, u"Order date"_qs, u"تاريخ الأمر"_qs},
                {u"expectedDate"_qs, VIcons::clock, u"Expected delivery"_qs, u"تاريخ التوريد المتوقع"_qs},
                {u"supplier"_qs, VIcons::user, u"Supplier"_qs, u"المورّد"_qs},
                {u"product"_qs, VIcons::inventory, u"Product"_qs, u"المادة"_qs},
                {u"amount"_qs, VIcons::cash, u"Order amount"_qs, u"مبلغ الأمر"_qs},
                {u"sync"_qs, VIcons::sync, u"Sync status"_qs, u"حالة المزامنة"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = poSheetHeights,
        .amount = {},
        // The shortest text that reads back the same number, always with a fractional part.
        .amountText = &OrderText::plainReal,
    };
}

FilterChoiceChip::Look poDot(const std::optional<QColor> &color)
{
    FilterChoiceChip::Look look;
    look.dot = color;
    return look;
}

FilterChoiceChip::Look poIcon(VIconData glyph)
{
    FilterChoiceChip::Look look;
    look.icon = glyph;
    return look;
}

// The way back from FilterEnum::name for the sort. The position of the name is taken as the enum
// value, so the names have to stand in the order of the enumerators, counting from zero. A null or
// unknown name gives none, the order by date.
AmountSort poSortNamed(const std::optional<QString> &name)
{
    const auto &names = FilterEnumNames<AmountSort>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name && *name == QLatin1String(names[i]))
            return AmountSort(i);
    }
    return AmountSort::none;
}

// The body of every section, each a shared block over its part of the working copy.
template <class Body> Body *named(Body *body, const char *name)
{
    body->setObjectName(QString::fromLatin1(name));
    return body;
}
} // namespace

// An empty clock becomes DateTime::now; a given one lets the caller set the present for the date
// sections. refresh is called here because only now do virtual calls reach this class and m_scope
// and m_clock hold their values.
PurchaseOrderFilterPage::PurchaseOrderFilterPage(AppScope &scope, PurchaseOrdersFilterState initial, Clock clock,
                                                 QWidget *parent)
    : FilterSheetPageOf(purchaseOrderSheet(), std::move(initial), parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    refresh();
}

PurchaseOrderFilterPage::~PurchaseOrderFilterPage() = default;

// Creates the page and presents it without waiting for an answer. A null context gives null, since
// there is no window to build the page in.
PurchaseOrderFilterPage *PurchaseOrderFilterPage::open(QWidget *context, AppScope &scope,
                                                       PurchaseOrdersFilterState initial, Clock clock)
{
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *page = new PurchaseOrderFilterPage(scope, std::move(initial), std::move(clock), context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<PurchaseOrdersFilterState>>
PurchaseOrderFilterPage::show(QWidget *context, AppScope &scope, PurchaseOrdersFilterState initial, Clock clock)
{
    // QCoro tasks start at once, so the sheet is opened as soon as show is called.
    auto answered = answer(open(context, scope, std::move(initial), std::move(clock)));
    co_return co_await answered;
}

// Builds the body of one section, starting from the current value in the working copy. The body
// reports edits through a callback and is later fed by refreshed, so both places must read the
// same fields.
QWidget *PurchaseOrderFilterPage::makeBody(int section, QWidget *holder)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseOrdersFilterState &s = pending();
    // Starts from pending() at the moment of the edit, not from s, so an edit in one section keeps
    // those made in others since this body was built. It is captured by value in the callbacks
    // because the local lambda ends with this call.
    auto update = [this](const Changes &changes) { setPending(pending().copyWith(changes)); };
    switch (Section(section)) {
    case Section::poNumber:
        return named(new FilterTextCondition(
                         s.poNumber(), [update](TextFilter value) { update({.poNumber = std::move(value)}); },
                         poSheetWord(rtl, u"e.g. PO-001", u"مثال: PO-001"), holder),
                     "poNumberCondition");
    case Section::status: {
        // The first option has no value; it stands for All and clears the status.
        std::vector<FilterSingleChoiceBody::Option> options{{std::nullopt, FilterLabels::all(rtl)}};
        for (const char *value : {"draft", "approved", "received", "cancelled"}) {
            const std::optional<QString> status = QString::fromLatin1(value);
            options.push_back({status, PurchaseOrderFilterLabels::status(status, rtl),
                               poDot(PurchaseOrderFilterLabels::statusColor(status))});
        }
        // The clear flag goes with the value: "draft" is sent with the flag off, and All sends
        // null with the flag on, so that choosing All is a removal and not a field left alone. The
        // invoice status below works the same way.
        return named(
            new FilterSingleChoiceBody(
                u"statusChip_"_qs, std::move(options), s.status(),
                [update](const std::optional<QString> &value) { update({.status = value, .clearStatus = !value}); },
                holder),
            "statusSection");
    }
    case Section::invoiceStatus: {
        std::vector<FilterSingleChoiceBody::Option> options{{std::nullopt, FilterLabels::all(rtl)}};
        for (const char *value : {"no", "to_invoice", "invoiced"})
            options.push_back({QString::fromLatin1(value),
                               PurchaseOrderFilterLabels::invoiceChoice(QString::fromLatin1(value), rtl)});
        return named(new FilterSingleChoiceBody(
                         u"invoiceChip_"_qs, std::move(options), s.invoiceStatus(),
                         [update](const std::optional<QString> &value) {
                             update({.invoiceStatus = value, .clearInvoiceStatus = !value});
                         },
                         holder),
                     "invoiceStatusSection");
    }
    case Section::date:
        // Hands over the same clock that summary reads, so the offered periods and the row's text
        // follow one present.
        return named(new FilterDateBody(
                         FilterDatePresets::shopPeriods(), m_clock, s.dateRange(),
                         [update](const DateRange &range) { update({.dateRange = range}); }, holder),
                     "dateSection");
    case Section::expectedDate:
        return named(new FilterDateBody(
                         FilterDatePresets::shopPeriods(), m_clock, s.expectedDateRange(),
                         [update](const DateRange &range) { update({.expectedDateRange = range}); }, holder),
                     "expectedDateSection");
    case Section::supplier:
        // The condition keeps the choice to contacts marked as suppliers. Picked ids and the typed
        // name have callbacks of their own, so an edit of one leaves the other as the working copy
        // has it.
        return named(new FilterPartyBody(
                         m_scope.appDatabase(),
                         {u"supplier"_qs, u"is_supplier = 1"_qs, poSheetWord(rtl, u"Supplier name…", u"اسم المورّد…"),
                          poSheetWord(rtl, u"No suppliers", u"لا يوجد مورّدون")},
                         s.supplierIds(), s.supplierName(),
                         [update](const QStringList &ids) { update({.supplierIds = ids}); },
                         [update](const TextFilter &name) { update({.supplierName = name}); }, holder),
                     "supplierSection");
    case Section::product:
        // Products, name, categories, brands and units come back as one value, so all five are
        // written at each edit. The braces fill that value by position, in the same order as in
        // refreshed.
        return named(new FilterProductBody(
                         m_scope.appDatabase(),
                         {s.productIds(), s.productName(), s.categoryIds(), s.brandIds(), s.unitIds()},
                         [update](const FilterProductBody::Value &v) {
                             update({.productIds = v.productIds,
                                     .productName = v.productName,
                                     .categoryIds = v.categoryIds,
                                     .brandIds = v.brandIds,
                                     .unitIds = v.unitIds});
                         },
                         holder),
                     "productSection");
    case Section::amount:
        // The two controllers belong to the page, not to this body, so edits go through
        // commitAmount instead of update, and refreshed has no step for this section.
        return named(new FilterRangeBody(
                         minController(), maxController(), [this] { commitAmount(); }, holder),
                     "amountRange");
    case Section::sync:
        return named(new FilterTernaryToggle(
                         s.syncFlag(), [update](TernaryFlag flag) { update({.syncFlag = flag}); },
                         poSheetWord(rtl, u"Synced", u"متزامن"), poSheetWord(rtl, u"Pending", u"قيد الانتظار"), holder),
                     "syncSection");
    case Section::sort: {
        // A sort is not optional, so the order by date is the named option "none" rather than an
        // empty one.
        std::vector<FilterSingleChoiceBody::Option> options{
            {u"none"_qs, PurchaseOrderFilterLabels::sortChoice(AmountSort::none, rtl), poIcon(VIcons::clock)},
            {u"desc"_qs, PurchaseOrderFilterLabels::sortChoice(AmountSort::desc, rtl), poIcon(VIcons::arrowDown)},
            {u"asc"_qs, PurchaseOrderFilterLabels::sortChoice(AmountSort::asc, rtl), poIcon(VIcons::arrowUp)},
        };
        // The sort travels as its name: FilterEnum::name marks the current chip and poSortNamed
        // turns the chosen one back, so the option strings above have to equal the enum names.
        return named(new FilterSingleChoiceBody(
                         u"sortChip_"_qs, std::move(options), QString::fromLatin1(FilterEnum::name(s.sort())),
                         [update](const std::optional<QString> &value) { update({.sort = poSortNamed(value)}); },
                         holder),
                     "sortSection");
    }
    }
    return nullptr;
}

// Writes the working copy into the bodies. qobject_cast gives null for a null or differently typed
// object, so a section without its body is passed over.
void PurchaseOrderFilterPage::refreshed()
{
    const PurchaseOrdersFilterState &s = pending();
    if (auto *number = qobject_cast<FilterTextCondition *>(body(int(Section::poNumber))))
        number->setValue(s.poNumber());
    if (auto *status = qobject_cast<FilterSingleChoiceBody *>(body(int(Section::status))))
        status->setCurrent(s.status());
    if (auto *invoice = qobject_cast<FilterSingleChoiceBody *>(body(int(Section::invoiceStatus))))
        invoice->setCurrent(s.invoiceStatus());
    if (auto *date = qobject_cast<FilterDateBody *>(body(int(Section::date))))
        date->setRange(s.dateRange());
    if (auto *expected = qobject_cast<FilterDateBody *>(body(int(Section::expectedDate))))
        expected->setRange(s.expectedDateRange());
    if (auto *supplier = qobject_cast<FilterPartyBody *>(body(int(Section::supplier))))
        supplier->setValue(s.supplierIds(), s.supplierName());
    if (auto *product = qobject_cast<FilterProductBody *>(body(int(Section::product))))
        product->setValue({s.productIds(), s.productName(), s.categoryIds(), s.brandIds(), s.unitIds()});
    if (auto *sync = qobject_cast<FilterTernaryToggle *>(body(int(Section::sync))))
        sync->setValue(s.syncFlag());
    if (auto *sort = qobject_cast<FilterSingleChoiceBody *>(body(int(Section::sort))))
        sort->setCurrent(QString::fromLatin1(FilterEnum::name(s.sort())));
    // The row's icon takes the colour of the picked status; All passes an empty colour.
    row(Section::status)->setIconColor(PurchaseOrderFilterLabels::statusColor(s.status()));
    // The query is handed over again at each refresh, so the count follows the working copy as it
    // now stands. A failed count is logged and not passed to onCount by this handler.
    watchCount([this](std::function<void(int)> onCount) {
        return PurchaseOrderFilterQuery::watchMatchCount(
            m_scope.appDatabase(), pending(), std::move(onCount),
            [](const QString &error) { qWarning().noquote() << "PurchaseOrderFilterPage: counting failed:" << error; });
    });
}

// Reads the working copy and not the bodies, so a section needs no body to have a summary.
QString PurchaseOrderFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const PurchaseOrdersFilterState &s = pending();
    switch (Section(section)) {
    case Section::poNumber:
        return FilterLabels::text(s.poNumber(), rtl);
    case Section::status:
        return PurchaseOrderFilterLabels::status(s.status(), rtl);
    case Section::invoiceStatus:
        return PurchaseOrderFilterLabels::invoiceStatus(s.invoiceStatus(), rtl);
    case Section::date:
        // The present is read at each call, so a summary made after midnight uses the new day.
        return FilterLabels::dateSummary(s.dateRange(), rtl, m_clock());
    case Section::expectedDate:
        return FilterLabels::dateSummary(s.expectedDateRange(), rtl, m_clock());
    case Section::supplier:
        return FilterLabels::picked(s.supplierIds(), s.supplierName(), rtl);
    case Section::product:
        return FilterLabels::products(s.productIds(), s.productName(), s.categoryIds(), s.brandIds(), s.unitIds(), rtl);
    case Section::amount:
        return PurchaseOrderFilterLabels::amount(s, rtl);
    case Section::sync:
        return FilterLabels::sync(s.syncFlag(), rtl);
    case Section::sort:
        return PurchaseOrderFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
