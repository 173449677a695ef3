/*
 * Lets the user edit the filter of a supplier's ledger in a sheet with five sections: date,
 * voucher type, direction, amount and sort. The shared sheet base holds the pending state;
 * makeBody() builds the controls of a section, and their callbacks write each edit into that
 * state. refreshed() copies the state back into the controls, and summary() puts it into words for
 * a section. Choices travel as enum names, turned into text by ledgerName() and back by
 * ledgerNamed(). Callers use open() to get the page itself, or show() to wait for the resulting
 * filter.
 */
#include "features/supplier_payments/ui/widgets/supplier_detail_filter_page.h"

#include "features/orders/data/order_text.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/widgets/v_icons.h"

namespace {
using LedgerSection = SupplierDetailFilterPage::Section;
using LedgerChanges = SupplierDetailFilterState::Changes;

constexpr VSheet::DragRange ledgerSheetHeights{0.5, 0.72, 0.95};

// Takes zero-terminated UTF-16 literals, as QString::fromUtf16() is given no length and reads up
// to the terminator.
QString ledgerWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// A supplier's ledger offers no week.
const FilterDatePresets &ledgerPeriods()
{
    // Built at the first call and shared by reference afterwards. Each entry carries its English
    // and Arabic label, so one table serves both directions.
    static const FilterDatePresets presets(
        {
            {u"all"_qs, FilterDatePresets::Period::all, u"All time"_qs, u"الكل"_qs},
            {u"today"_qs, FilterDatePresets::Period::today, u"Today"_qs, u"اليوم"_qs},
            {u"month"_qs, FilterDatePresets::Period::month, u"Month"_qs, u"الشهر"_qs},
            {u"last30"_qs, FilterDatePresets::Period::last30, u"Last 30"_qs, u"30 يوم"_qs},
        },
        Qt::Saturday);
    return presets;
}

// Other methods here address a section by the integer value of Section, so the order of the
// sections has to agree with that enum.
FilterSheetPage::Options ledgerSheet()
{
    return {
        .objectName = u"supplierDetailFilterPage"_qs,
        .scrollName = u"supplierDetailFilterScroll"_qs,
        .titleEn = u"Filter transactions"_qs,
        .titleAr = u"تصفية الحركات"_qs,
        .sections =
            {
                {u"date"_qs, VIcons::calendar, u"Date"_qs, u"التاريخ"_qs},
                {u"voucherType"_qs, VIcons::invoice, u"Voucher type"_qs, u"نوع السند"_qs},
                {u"direction"_qs, VIcons::exchange, u"Direction"_qs, u"الاتجاه"_qs},
                {u"amount"_qs, VIcons::cash, u"Amount"_qs, u"المبلغ"_qs},
                {u"sort"_qs, VIcons::filter, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = ledgerSheetHeights,
        .amount = {},
        .amountText = &OrderText::plainReal,
    };
}

// The position of a name becomes the enum value, so a match at index 2 returns E(2). This needs
// the names in enum order, counting from 0 without gaps. No name, or one not in the table, gives
// the fallback.
template <class E> E ledgerNamed(const std::optional<QString> &name, E fallback)
{
    const auto &names = FilterEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name && *name == QLatin1String(names[i]))
            return E(i);
    return fallback;
}

// The reverse of ledgerNamed(): the text made here is the key of a chip, and the same text comes
// back when that chip is chosen.
template <class E> QString ledgerName(E value)
{
    return QString::fromLatin1(FilterEnum::name(value));
}

FilterChoiceChip::Look ledgerDot(const QColor &color)
{
    FilterChoiceChip::Look look;
    look.dot = color;
    return look;
}

// Returns the body with its own type, so makeBody() can build, name and return it in one
// expression.
template <class Body> Body *ledgerBody(Body *body, const char *name)
{
    body->setObjectName(QString::fromLatin1(name));
    return body;
}

// The leading FF is full opacity. Red marks both payment vouchers and credits, so a dot has
// meaning only within its own section.
const QColor ledgerRed = app_colors_detail::argb(0xFFEF4444);
const QColor ledgerBlue = app_colors_detail::argb(0xFF3B82F6);
const QColor ledgerGreen = app_colors_detail::argb(0xFF22C55E);
} // namespace

// An empty clock is replaced by DateTime::now, so m_clock can be called without a test; passing
// another clock fixes what the date section takes as the present.
SupplierDetailFilterPage::SupplierDetailFilterPage(SupplierDetailFilterState initial, int resultCount, Clock clock,
                                                   QWidget *parent)
    : FilterSheetPageOf(ledgerSheet(), std::move(initial), parent), m_resultCount(resultCount),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    // Called from this constructor because virtual calls reach the overrides of this class only
    // once the base is built, and those overrides read m_resultCount and m_clock.
    refresh();
}

SupplierDetailFilterPage::~SupplierDetailFilterPage() = default;

SupplierDetailFilterPage *SupplierDetailFilterPage::open(QWidget *context, SupplierDetailFilterState initial,
                                                         int resultCount, Clock clock)
{
    // Without a context there is no window to own the page, so none is made and the caller gets
    // null.
    if (!context)
        return nullptr;
    // The window of the context becomes the parent, so the page does not depend on the life of the
    // smaller widget that opened it.
    auto *page = new SupplierDetailFilterPage(std::move(initial), resultCount, std::move(clock), context->window());
    page->present(context);
    return page;
}

// The edited filter leaves only through the returned optional; applying it is left to the caller.
QCoro::Task<std::optional<SupplierDetailFilterState>>
SupplierDetailFilterPage::show(QWidget *context, SupplierDetailFilterState initial, int resultCount, Clock clock)
{
    auto answered = answer(open(context, std::move(initial), resultCount, std::move(clock)));
    co_return co_await answered;
}

QWidget *SupplierDetailFilterPage::makeBody(int section, QWidget *holder)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierDetailFilterState &s = pending();
    // Reads pending() at the moment of the edit, not the state seen when the section was built. If
    // the user picks a direction and then a date, the date edit starts from a state that already
    // holds the direction. Only the fields named in the changes are replaced.
    auto update = [this](const LedgerChanges &changes) { setPending(pending().copyWith(changes)); };
    switch (LedgerSection(section)) {
    case LedgerSection::date:
        return ledgerBody(new FilterDateBody(
                              ledgerPeriods(), m_clock, s.dateRange(),
                              [update](const DateRange &range) { update({.dateRange = range}); }, holder),
                          "dateSection");
    case LedgerSection::voucherType:
        return ledgerBody(
            new FilterSingleChoiceBody(
                u"voucherTypeChip_"_qs,
                {{ledgerName(VoucherTypeFilter::any), FilterLabels::all(rtl)},
                 {ledgerName(VoucherTypeFilter::pvOnly), ledgerWord(rtl, u"PV", u"سندات صرف"), ledgerDot(ledgerRed)},
                 {ledgerName(VoucherTypeFilter::jvOnly), ledgerWord(rtl, u"JV", u"قيود يومية"), ledgerDot(ledgerBlue)}},
                ledgerName(s.voucherTypes()),
                [update](const std::optional<QString> &value) {
                    // A callback without a value falls back to any, so having no chip chosen means
                    // no restriction by voucher type.
                    update({.voucherTypes = ledgerNamed(value, VoucherTypeFilter::any)});
                },
                holder),
            "voucherTypeSection");
    case LedgerSection::direction:
        return ledgerBody(
            new FilterSingleChoiceBody(
                u"directionChip_"_qs,
                {{ledgerName(TxnDirection::any), FilterLabels::all(rtl)},
                 {ledgerName(TxnDirection::debitsOnly), ledgerWord(rtl, u"Debits", u"مدين"), ledgerDot(ledgerGreen)},
                 {ledgerName(TxnDirection::creditsOnly), ledgerWord(rtl, u"Credits", u"دائن"), ledgerDot(ledgerRed)}},
                ledgerName(s.direction()),
                [update](const std::optional<QString> &value) {
                    update({.direction = ledgerNamed(value, TxnDirection::any)});
                },
                holder),
            "directionSection");
    case LedgerSection::amount:
        // Unlike the other sections, the callback carries no value: the typed limits live in the
        // two controllers, and commitAmount() takes them from there. This is also why refreshed()
        // has no step for the amount.
        return ledgerBody(new FilterRangeBody(
                              minController(), maxController(), [this] { commitAmount(); }, holder),
                          "amountRange");
    case LedgerSection::sort: {
        std::vector<FilterSingleChoiceBody::Option> options;
        // This is the order of the chips on screen. It need not follow the enum, since a choice is
        // matched by name and not by position.
        for (AmountSort sort : {AmountSort::none, AmountSort::desc, AmountSort::asc}) {
            FilterChoiceChip::Look look;
            look.icon = sort == AmountSort::none   ? VIcons::clock
                        : sort == AmountSort::desc ? VIcons::arrowDown
                                                   : VIcons::arrowUp;
            options.push_back({ledgerName(sort), SupplierPaymentFilterLabels::sortChoice(sort, rtl), look});
        }
        return ledgerBody(new FilterSingleChoiceBody(
                              u"sortChip_"_qs, std::move(options), ledgerName(s.sort()),
                              [update](const std::optional<QString> &value) {
                                  update({.sort = ledgerNamed(value, AmountSort::none)});
                              },
                              holder),
                          "sortSection");
    }
    }
    // Reached only by a number outside the enum, as each case above returns a body.
    return nullptr;
}

void SupplierDetailFilterPage::refreshed()
{
    const SupplierDetailFilterState &s = pending();
    // qobject_cast gives null for a null pointer or another type, so a section without a body of
    // the expected kind is skipped, here and in the steps below.
    if (auto *date = qobject_cast<FilterDateBody *>(body(int(LedgerSection::date))))
        date->setRange(s.dateRange());
    if (auto *type = qobject_cast<FilterSingleChoiceBody *>(body(int(LedgerSection::voucherType))))
        type->setCurrent(ledgerName(s.voucherTypes()));
    if (auto *direction = qobject_cast<FilterSingleChoiceBody *>(body(int(LedgerSection::direction))))
        direction->setCurrent(ledgerName(s.direction()));
    if (auto *sort = qobject_cast<FilterSingleChoiceBody *>(body(int(LedgerSection::sort))))
        sort->setCurrent(ledgerName(s.sort()));
    // The page's count of what its applied filter shows, whatever is edited here.
    setMatchCount(m_resultCount);
}

// Puts the pending choice of one section into words. These texts are fuller than those on the
// chips: debitsOnly reads "Debits only" here, while its chip says "Debits".
QString SupplierDetailFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const SupplierDetailFilterState &s = pending();
    switch (LedgerSection(section)) {
    case LedgerSection::date:
        return SupplierPaymentFilterLabels::dateSummary(s.dateRange(), rtl, QStringLiteral(" → "));
    case LedgerSection::voucherType:
        // The any case leaves the inner switch and reaches the shared text for all below, as it
        // also does for the direction.
        switch (s.voucherTypes()) {
        case VoucherTypeFilter::pvOnly:
            return ledgerWord(rtl, u"PV only", u"سندات صرف (PV)");
        case VoucherTypeFilter::jvOnly:
            return ledgerWord(rtl, u"JV only", u"قيود يومية (JV)");
        case VoucherTypeFilter::any:
            break;
        }
        return FilterLabels::all(rtl);
    case LedgerSection::direction:
        switch (s.direction()) {
        case TxnDirection::debitsOnly:
            return ledgerWord(rtl, u"Debits only", u"مدين فقط");
        case TxnDirection::creditsOnly:
            return ledgerWord(rtl, u"Credits only", u"دائن فقط");
        case TxnDirection::any:
            break;
        }
        return FilterLabels::all(rtl);
    case LedgerSection::amount:
        return FilterLabels::amountSummary(s.amountRange(), rtl);
    case LedgerSection::sort:
        // Uses sort() where the chips use sortChoice(), so a change of wording may be needed in
        // both.
        return SupplierPaymentFilterLabels::sort(s.sort(), rtl);
    }
    return {};
}
