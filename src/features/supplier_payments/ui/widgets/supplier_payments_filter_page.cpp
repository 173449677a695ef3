/*
 * Supplies the supplier payment parts of a filter sheet: its section list, the editor and summary
 * of each section, and the live match count. Data circles around the pending filter: an editor
 * made by makeBody() reports a change, the change goes into a copy of pending() that setPending()
 * stores, and refreshed() writes the pending values back into the editors and sets up the count.
 * Section numbers tie these together, so the enum, the section list and the switches must agree.
 */
#include "features/supplier_payments/ui/widgets/supplier_payments_filter_page.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/supplier_payments/data/supplier_payments_filter_query.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_multi_choice_body.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/widgets/v_icons.h"

#include <QDebug>

namespace {
using Section = SupplierPaymentsFilterPage::Section;
using SpChanges = SupplierPaymentsFilterState::Changes;

// The share of the window the sheet opens at, and the two it may be dragged between.
constexpr VSheet::DragRange spSheetHeights{0.5, 0.85, 0.95};

QString spSheetWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// An entry's position is the section number that makeBody() and summary() switch on, so a moved
// entry would show another section's editor under its title.
FilterSheetPage::Options supplierPaymentsSheet()
{
    return {
        .objectName = u"supplierPaymentsFilterPage"_qs,
        .scrollName = u"supplierPaymentsFilterScroll"_qs,
        .titleEn = u"Filter payments"_qs,
        .titleAr = u"تصفية الدفعات"_qs,
        // In the order of SupplierPaymentsFilterPage::Section.
        .sections =
            {
                {u"number"_qs, VIcons::barcode, u"Payment number"_qs, u"رقم الدفعة"_qs},
                {u"date"_qs, VIcons::calendar, u"Date"_qs, u"التاريخ"_qs},
                {u"supplier"_qs, VIcons::user, u"Supplier"_qs, u"المورّد"_qs},
                {u"method"_qs, VIcons::cash, u"Payment method"_qs, u"طريقة الدفع"_qs},
                {u"link"_qs, VIcons::invoice, u"Invoice link"_qs, u"الارتباط بالفاتورة"_qs},
                {u"sync"_qs, VIcons::sync, u"Sync status"_qs, u"حالة المزامنة"_qs},
                {u"amount"_qs, VIcons::bank, u"Amount"_qs, u"المبلغ"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = spSheetHeights,
        .amount = {},
        // The shortest text that reads back the same number, always with a fractional part.
        .amountText = &OrderText::plainReal,
    };
}

FilterChoiceChip::Look spIcon(VIconData glyph)
{
    FilterChoiceChip::Look look;
    look.icon = glyph;
    return look;
}

// Turns a chip's value back into the enum, the reverse of FilterEnum::name(). The position in the
// table is cast straight to AmountSort, so the names must stand in the order of the enumerators.
// No value and an unknown name both end as none.
AmountSort spSortNamed(const std::optional<QString> &name)
{
    const auto &names = FilterEnumNames<AmountSort>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name && *name == QLatin1String(names[i]))
            return AmountSort(i);
    }
    return AmountSort::none;
}

// Returns the body with its own type, so a widget can be created, named and returned in one
// expression.
template <class Body> Body *spNamed(Body *body, const char *name)
{
    body->setObjectName(QString::fromLatin1(name));
    return body;
}
} // namespace

// An empty clock is replaced by DateTime::now; a caller can pass its own to set the time the date
// section works from. refresh() waits for the constructor body, when m_scope and m_clock are set
// and virtual calls reach this class.
SupplierPaymentsFilterPage::SupplierPaymentsFilterPage(AppScope &scope, SupplierPaymentsFilterState initial,
                                                       Clock clock, QWidget *parent)
    : FilterSheetPageOf(supplierPaymentsSheet(), std::move(initial), parent), m_scope(scope),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    refresh();
}

SupplierPaymentsFilterPage::~SupplierPaymentsFilterPage() = default;

SupplierPaymentsFilterPage *SupplierPaymentsFilterPage::open(QWidget *context, AppScope &scope,
                                                             SupplierPaymentsFilterState initial, Clock clock)
{
    // Without a context there is no window to open in, so nothing is created and the caller gets
    // null.
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction; the sheet then
    // takes it into its panel.
    auto *page = new SupplierPaymentsFilterPage(scope, std::move(initial), std::move(clock), context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<SupplierPaymentsFilterState>>
SupplierPaymentsFilterPage::show(QWidget *context, AppScope &scope, SupplierPaymentsFilterState initial, Clock clock)
{
    auto answered = answer(open(context, scope, std::move(initial), std::move(clock)));
    co_return co_await answered;
}

// Builds the editor of one section from the pending filter. The values are read once here, and
// later changes from outside arrive through refreshed(). A number that matches no section gives
// null.
QWidget *SupplierPaymentsFilterPage::makeBody(int section, QWidget *holder)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierPaymentsFilterState &s = pending();
    // Reads pending() afresh on each change, so an edit in one section builds on those made in the
    // others. The lambda captures only this and is copied into the callbacks, which outlive this
    // call.
    auto update = [this](const SpChanges &changes) { setPending(pending().copyWith(changes)); };
    switch (Section(section)) {
    case Section::number:
        return spNamed(new FilterTextCondition(
                           s.number(), [update](TextFilter value) { update({.number = std::move(value)}); },
                           spSheetWord(rtl, u"PAY- or check #…", u"PAY- أو رقم شيك…"), holder),
                       "numberCondition");
    case Section::date:
        return spNamed(new FilterDateBody(
                           FilterDatePresets::shopPeriods(), m_clock, s.dateRange(),
                           [update](const DateRange &range) { update({.dateRange = range}); }, holder),
                       "dateSection");
    // The picked ids and the typed name are separate fields with a callback each. The role term
    // narrows the party list to suppliers.
    case Section::supplier:
        return spNamed(new FilterPartyBody(
                           m_scope.appDatabase(),
                           {.name = u"supplier"_qs,
                            .roleTerm = u"is_supplier = 1"_qs,
                            .hint = spSheetWord(rtl, u"Supplier name…", u"اسم المورّد…"),
                            .emptyText = spSheetWord(rtl, u"No suppliers", u"لا يوجد مورّدون"),
                            .maxRows = 4},
                           s.supplierIds(), s.supplierName(),
                           [update](const QStringList &ids) { update({.supplierIds = ids}); },
                           [update](const TextFilter &name) { update({.supplierName = name}); }, holder),
                       "supplierSection");
    case Section::method: {
        std::vector<FilterMultiChoiceBody::Option> options;
        // The stored value is the option's key and the translated word only its label, so the
        // filter does not depend on the language. The values have to match those
        // SupplierPaymentFilterLabels knows, or a chip loses its word and colour.
        for (const char *value : {"cash", "bank", "check"}) {
            const QString method = QString::fromLatin1(value);
            FilterChoiceChip::Look look;
            look.accent = SupplierPaymentFilterLabels::methodColor(method);
            look.bold = true;
            options.push_back({method, SupplierPaymentFilterLabels::method(method, rtl), look});
        }
        return spNamed(new FilterMultiChoiceBody(
                           u"methodChip_"_qs, std::move(options), s.paymentMethods(),
                           [update](const QStringList &methods) { update({.paymentMethods = methods}); }, holder),
                       "methodSection");
    }
    case Section::link:
        return spNamed(new FilterTernaryToggle(
                           s.linkFlag(), [update](TernaryFlag flag) { update({.linkFlag = flag}); },
                           spSheetWord(rtl, u"Linked", u"مرتبطة بفاتورة"),
                           spSheetWord(rtl, u"Prepayment", u"دفعة مقدّمة"), holder),
                       "linkSection");
    case Section::sync:
        return spNamed(new FilterTernaryToggle(
                           s.syncFlag(), [update](TernaryFlag flag) { update({.syncFlag = flag}); },
                           spSheetWord(rtl, u"Synced", u"متزامن"), spSheetWord(rtl, u"Pending", u"قيد الانتظار"),
                           holder),
                       "syncSection");
    // This editor does not use update: its text lives in the page's two controllers, and
    // commitAmount() takes it from there. refreshed() accordingly has no branch for it.
    case Section::amount:
        return spNamed(new FilterRangeBody(
                           minController(), maxController(), [this] { commitAmount(); }, holder),
                       "amountRange");
    case Section::sort: {
        // These keys must equal the names in FilterEnumNames: the current choice is set through
        // FilterEnum::name() and a tap is read back by spSortNamed(). Choosing "desc" thus stores
        // AmountSort::desc, and a cleared choice stores none.
        std::vector<FilterSingleChoiceBody::Option> options{
            {u"none"_qs, SupplierPaymentFilterLabels::sortChoice(AmountSort::none, rtl), spIcon(VIcons::clock)},
            {u"desc"_qs, SupplierPaymentFilterLabels::sortChoice(AmountSort::desc, rtl), spIcon(VIcons::arrowDown)},
            {u"asc"_qs, SupplierPaymentFilterLabels::sortChoice(AmountSort::asc, rtl), spIcon(VIcons::arrowUp)},
        };
        return spNamed(new FilterSingleChoiceBody(
                           u"sortChip_"_qs, std::move(options), QString::fromLatin1(FilterEnum::name(s.sort())),
                           [update](const std::optional<QString> &value) { update({.sort = spSortNamed(value)}); },
                           holder),
                       "sortSection");
    }
    }
    return nullptr;
}

// Brings the editors in line with the pending filter. qobject_cast gives null for a null body or
// one of another type, and that section is then passed over silently, so a new widget type in
// makeBody() needs the same change here.
void SupplierPaymentsFilterPage::refreshed()
{
    const SupplierPaymentsFilterState &s = pending();
    if (auto *number = qobject_cast<FilterTextCondition *>(body(int(Section::number))))
        number->setValue(s.number());
    if (auto *date = qobject_cast<FilterDateBody *>(body(int(Section::date))))
        date->setRange(s.dateRange());
    if (auto *supplier = qobject_cast<FilterPartyBody *>(body(int(Section::supplier))))
        supplier->setValue(s.supplierIds(), s.supplierName());
    if (auto *methods = qobject_cast<FilterMultiChoiceBody *>(body(int(Section::method))))
        methods->setCurrent(s.paymentMethods());
    if (auto *link = qobject_cast<FilterTernaryToggle *>(body(int(Section::link))))
        link->setValue(s.linkFlag());
    if (auto *sync = qobject_cast<FilterTernaryToggle *>(body(int(Section::sync))))
        sync->setValue(s.syncFlag());
    if (auto *sort = qobject_cast<FilterSingleChoiceBody *>(body(int(Section::sort))))
        sort->setCurrent(QString::fromLatin1(FilterEnum::name(s.sort())));
    // The lambda calls pending() when it runs instead of capturing s, so it counts for the filter
    // of that moment. The error handler only logs a warning and reports no count.
    watchCount([this](std::function<void(int)> onCount) {
        return SupplierPaymentsFilterQuery::watchMatchCount(
            m_scope.appDatabase(), pending(), std::move(onCount), [](const QString &error) {
                qWarning().noquote() << "SupplierPaymentsFilterPage: counting failed:" << error;
            });
    });
}

QString SupplierPaymentsFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierPaymentsFilterState &s = pending();
    switch (Section(section)) {
    case Section::number:
        return FilterLabels::text(s.number(), rtl);
    case Section::date:
        // The spaced dash appears only when both ends are set; a range open on one side reads as
        // the custom word.
        return SupplierPaymentFilterLabels::dateSummary(s.dateRange(), rtl, QStringLiteral(" — "));
    case Section::supplier:
        return FilterLabels::picked(s.supplierIds(), s.supplierName(), rtl);
    case Section::method:
        return SupplierPaymentFilterLabels::methods(s.paymentMethods(), rtl);
    case Section::link:
        return SupplierPaymentFilterLabels::link(s.linkFlag(), rtl);
    case Section::sync:
        // Takes the shared words, unlike the active chip, which has its own in
        // SupplierPaymentFilterLabels::syncChip().
        return FilterLabels::sync(s.syncFlag(), rtl);
    case Section::amount:
        return FilterLabels::amountSummary(s.amountRange(), rtl, &OrderText::shortAmount);
    case Section::sort:
        return SupplierPaymentFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
