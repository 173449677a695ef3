/*
 * Builds the statement filter sheet and keeps its chips in step with a pending copy of the filter.
 * The constructor fills each section's holder with a body of chips or an amount range. A tap goes
 * to choose(), which replaces the pending filter with an edited copy, and refreshed() derives the
 * selection of the chips from that filter. Chips are found by object name in one map, so the
 * prefix and the value in a name tie the chip to its field and option. The coroutine wrappers open
 * the sheet and pass its answer on.
 */
#include "features/contacts/ui/widgets/contact_statement_filter_page.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/contact_statement_filter_labels.h"
#include "features/orders/data/order_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_accordion_row.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QPointer>
#include <QVBoxLayout>

namespace {
// Opens at 78% of the window; dragged between half and nearly all of it.
constexpr VSheet::DragRange statementSheetHeights{0.5, 0.78, 0.95};
constexpr int chipGap = 6;

using Labels = ContactStatementFilterLabels;
using Section = ContactStatementFilterPage::Section;

// Copies an enum's name table in its own order, which becomes the order of the chips.
template <class E> std::vector<QString> namesOf()
{
    std::vector<QString> names;
    for (const char *name : FilterEnumNames<E>::names)
        names.push_back(QString::fromLatin1(name));
    return names;
}

// Looks a name up by position: a match at index 2 returns E(2). The table must therefore list the
// names in the order of enumerators numbered from zero.
template <class E> E valueOf(const QString &name)
{
    const auto &names = FilterEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i)
        if (name == QLatin1String(names[i]))
            return E(i);
    // An unknown name gives the enumerator with value zero instead of an error.
    return E{};
}

// Describes the sheet to the shared base. An entry's position is the index that the constructor
// and summary() cast to Section, so swapping two entries would put one section's options under the
// other's title.
FilterSheetPage::Options statementSheet()
{
    return {
        .objectName = u"contactStatementFilterPage"_qs,
        .scrollName = u"contactStatementFilterScroll"_qs,
        .titleEn = u"Filter statement"_qs,
        .titleAr = u"تصفية كشف الحساب"_qs,
        // In the order of Section.
        .sections =
            {
                {u"date"_qs, VIcons::calendar, u"Date"_qs, u"التاريخ"_qs},
                {u"txnKind"_qs, VIcons::report, u"Transaction kind"_qs, u"نوع الحركة"_qs},
                {u"paymentStatus"_qs, VIcons::check, u"Payment status"_qs, u"حالة الدفع"_qs},
                {u"amount"_qs, VIcons::cash, u"Amount"_qs, u"المبلغ"_qs},
                {u"sort"_qs, VIcons::exchange, u"Sort"_qs, u"الترتيب"_qs},
            },
        .heights = statementSheetHeights,
        .amount = {},
        .amountText = &OrderText::plainReal,
    };
}
} // namespace

// An empty clock is replaced by the real one, since calling an empty std::function throws. The
// clock is set in the initialiser list because dateBody() already reads it while the constructor
// runs.
ContactStatementFilterPage::ContactStatementFilterPage(ContactStatementFilterState initial, int totalRows, Clock clock,
                                                       QWidget *parent)
    : FilterSheetPageOf(statementSheet(), std::move(initial), parent),
      m_clock(clock ? std::move(clock) : Clock(&DateTime::now))
{
    // sectionCount has to match the enumerators of Section: the loop casts 0 to 4, and a section
    // added without raising the count would get no body.
    for (int i = 0; i < sectionCount; ++i) {
        QWidget *body = nullptr;
        switch (Section(i)) {
        case Section::date:
            body = dateBody();
            break;
        case Section::txnKind:
            body = choiceBody(u"kindChip_"_qs, namesOf<VoucherTxnKind>());
            break;
        case Section::paymentStatus:
            body = choiceBody(u"statusChip_"_qs, namesOf<PaymentStatus>());
            break;
        case Section::amount:
            body = amountBody();
            break;
        case Section::sort:
            body = choiceBody(u"sortChip_"_qs, namesOf<AmountSort>());
            break;
        }
        QWidget *holding = holder(i);
        // Keeps what follows the first underscore of the holder's name, so a name such as "a_date"
        // makes the body "sectionBody_date".
        body->setObjectName(u"sectionBody_"_qs + holding->objectName().section(u'_', 1));
        // The bodies are created without a parent; adding them to the holder's layout gives them
        // one.
        holding->layout()->addWidget(body);
    }
    // The rows loaded when the sheet opened, not recounted as the copy changes.
    setMatchCount(totalRows);
    // Comes last, once the chips are in m_chips, so that the first selection finds them. A call
    // made from the base constructor could not reach this class's overrides.
    refresh();
}

ContactStatementFilterPage::~ContactStatementFilterPage() = default;

// Gives null when there is no context to take a window from.
ContactStatementFilterPage *ContactStatementFilterPage::open(QWidget *context, ContactStatementFilterState initial,
                                                             int totalRows, Clock clock)
{
    if (!context)
        return nullptr;
    // Made inside the window first, so its texts follow the screen's direction.
    auto *page = new ContactStatementFilterPage(std::move(initial), totalRows, std::move(clock), context->window());
    page->present(context);
    return page;
}

QCoro::Task<std::optional<ContactStatementFilterState>>
ContactStatementFilterPage::show(QWidget *context, ContactStatementFilterState initial, int totalRows, Clock clock)
{
    // A QCoro task starts running when it is called, so the sheet is opened right here and only
    // the answer is waited for.
    auto answered = answer(open(context, std::move(initial), totalRows, std::move(clock)));
    co_return co_await answered;
}

QCoro::Task<std::optional<ContactStatementFilterState>>
showContactStatementFilterPage(QWidget *context, ContactStatementFilterState current, int totalRows)
{
    auto answered = ContactStatementFilterPage::show(context, std::move(current), totalRows);
    co_return co_await answered;
}

// Makes one chip for each preset and a last one for a range picked by hand. Only the key and label
// of a preset are used here; its range is worked out again in choose().
QWidget *ContactStatementFilterPage::dateBody()
{
    auto *body = new QWidget;
    auto *wrap = new VWrapLayout(body, chipGap, chipGap);
    for (const Labels::Preset &preset : Labels::presets(ResponsiveContext::isRtl(this), m_clock())) {
        auto *chip = new FilterChoiceChip(preset.label, false, {}, body);
        const QString name = u"dateChip_"_qs + preset.key;
        chip->setObjectName(name);
        connect(chip, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        wrap->addWidget(chip);
        m_chips[name] = chip;
    }
    FilterChoiceChip::Look custom;
    custom.icon = VIcons::calendar;
    custom.iconColor = AppTheme::of(this).colorScheme.primary;
    // The label stays empty until refreshed() writes either the word for a custom range or the
    // chosen days.
    auto *chip = new FilterChoiceChip(QString(), false, custom, body);
    chip->setObjectName(u"dateChip_custom"_qs);
    // The task is started and not awaited. pickRange() looks after itself, with a flag against a
    // second start and a guarded pointer against the sheet's end.
    connect(chip, &QAbstractButton::clicked, this, [this] { (void)pickRange(); });
    wrap->addWidget(chip);
    m_chips[chip->objectName()] = chip;
    return body;
}

// Serves three enum sections. The prefix decides which enum the names are read as, and a prefix
// other than those of kind and status is taken as the sort.
QWidget *ContactStatementFilterPage::choiceBody(const QString &prefix, const std::vector<QString> &names)
{
    const bool rtl = ResponsiveContext::isRtl(this);
    auto *body = new QWidget;
    auto *wrap = new VWrapLayout(body, chipGap, chipGap);
    for (const QString &value : names) {
        FilterChoiceChip::Look look;
        QString label;
        if (prefix == u"kindChip_") {
            const auto kind = valueOf<VoucherTxnKind>(value);
            label = Labels::kind(kind, Labels::Place::option, rtl);
            look.dot = Labels::kindColor(kind);
        } else if (prefix == u"statusChip_") {
            const auto status = valueOf<PaymentStatus>(value);
            label = Labels::status(status, Labels::Place::option, rtl);
            look.dot = Labels::statusColor(status);
        } else {
            const auto sort = valueOf<AmountSort>(value);
            label = Labels::sort(sort, rtl);
            look.icon = sort == AmountSort::none   ? VIcons::clock
                        : sort == AmountSort::desc ? VIcons::arrowDown
                                                   : VIcons::arrowUp;
        }
        auto *chip = new FilterChoiceChip(label, false, look, body);
        const QString name = prefix + value;
        chip->setObjectName(name);
        // The name is captured by copy, because the loop's string is gone by the time of a tap.
        connect(chip, &QAbstractButton::clicked, this, [this, name] { choose(name); });
        wrap->addWidget(chip);
        m_chips[name] = chip;
    }
    return body;
}

QWidget *ContactStatementFilterPage::amountBody()
{
    // This section has no chips and adds nothing to m_chips: the two bounds live in the sheet's
    // text controllers, and the callback commits them.
    return new FilterRangeBody(minController(), maxController(), [this] { commitAmount(); });
}

// Null for an unknown name, which refreshed() uses to pass over a missing chip.
FilterChoiceChip *ContactStatementFilterPage::chip(const QString &objectName) const
{
    const auto found = m_chips.find(objectName);
    return found == m_chips.end() ? nullptr : found->second;
}

// Splits the name at its first underscore: "dateChip_last30" gives the value "last30", and the
// prefix selects the field to replace. The pending filter is not changed in place; copyWith()
// makes a copy with that one field set, and setPending() takes it.
void ContactStatementFilterPage::choose(const QString &chipName)
{
    const QString value = chipName.section(u'_', 1);
    if (chipName.startsWith(u"dateChip_")) {
        // Worked out again at the tap, so a sheet left open overnight picks the new day.
        for (const Labels::Preset &preset : Labels::presets(false, m_clock()))
            if (preset.key == value)
                setPending(pending().copyWith({.dateRange = preset.range}));
    } else if (chipName.startsWith(u"kindChip_")) {
        setPending(pending().copyWith({.txnKind = valueOf<VoucherTxnKind>(value)}));
    } else if (chipName.startsWith(u"statusChip_")) {
        setPending(pending().copyWith({.paymentStatus = valueOf<PaymentStatus>(value)}));
    } else if (chipName.startsWith(u"sortChip_")) {
        setPending(pending().copyWith({.sort = valueOf<AmountSort>(value)}));
    }
}

QCoro::Task<void> ContactStatementFilterPage::pickRange()
{
    // A tap while the picker is still open ends here, so there are never two pickers for one
    // sheet.
    if (m_picking)
        co_return;
    m_picking = true;
    // The sheet may be destroyed while the picker is open, so after the wait this pointer is
    // checked before a member is touched.
    QPointer<ContactStatementFilterPage> self(this);
    // This reference must not be used after the co_await, because the pending filter can be
    // replaced in the meantime.
    const DateRange &range = pending().dateRange();
    std::optional<VDateRangePicker::Range> initial;
    // The picker's range takes two days, so a range with a single bound opens it without a
    // preselection.
    if (range.start() && range.end()) {
        initial = VDateRangePicker::Range{QDateTime::fromMSecsSinceEpoch(range.start()->toMSecs()).date(),
                                          QDateTime::fromMSecsSinceEpoch(range.end()->toMSecs()).date()};
    }
    // The picker is given 1 January five years back and 1 January of next year as its limits: a
    // clock in 2030 gives 2025 and 2031.
    const int year = QDateTime::fromMSecsSinceEpoch(m_clock().toMSecs()).date().year();
    auto picking = VDateRangePicker::pick(this, initial, QDate(year - 5, 1, 1), QDate(year + 1, 1, 1));
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!self)
        co_return;
    // Cleared before the result is looked at, so that a cancelled pick also lets the picker open
    // again.
    m_picking = false;
    if (picked)
        setPending(pending().copyWith({.dateRange = DateRange::forDays(picked->start, picked->end)}));
}

// Works out the state of the chips from the pending filter and a single clock reading, so the
// custom flag and the preset key cannot fall on different days.
void ContactStatementFilterPage::refreshed()
{
    const DateTime now = m_clock();
    const DateRange &range = pending().dateRange();
    const bool custom = Labels::isCustom(range, now);
    // A custom range blanks the key, which then equals none of the offered keys, so the custom
    // chip and a preset chip are not selected together.
    const QString preset = custom ? QString() : Labels::presetKey(range, now);
    const auto select = [this](const QString &name, bool selected) {
        if (FilterChoiceChip *c = chip(name))
            c->setSelected(selected);
    };
    // Only the keys are read, so the English labels asked for here do not reach the screen.
    for (const Labels::Preset &offered : Labels::presets(false, now))
        select(u"dateChip_"_qs + offered.key, offered.key == preset);
    select(u"dateChip_custom"_qs, custom);
    const bool rtl = ResponsiveContext::isRtl(this);
    if (FilterChoiceChip *c = chip(u"dateChip_custom"_qs))
        c->setLabel(custom ? FilterLabels::dateChip(range, rtl) : FilterLabels::custom(rtl));
    // Compares the names that the chip names end with. Going through the whole table also clears
    // the chip chosen before.
    for (const QString &name : namesOf<VoucherTxnKind>())
        select(u"kindChip_"_qs + name, name == QLatin1String(FilterEnum::name(pending().txnKind())));
    for (const QString &name : namesOf<PaymentStatus>())
        select(u"statusChip_"_qs + name, name == QLatin1String(FilterEnum::name(pending().paymentStatus())));
    for (const QString &name : namesOf<AmountSort>())
        select(u"sortChip_"_qs + name, name == QLatin1String(FilterEnum::name(pending().sort())));
}

// Words the current choice of one section. The index is cast to Section, and one outside the five
// gives an empty string.
QString ContactStatementFilterPage::summary(int section) const
{
    const bool rtl = ResponsiveContext::isRtl(this);
    const ContactStatementFilterState &f = pending();
    switch (Section(section)) {
    case Section::date:
        return Labels::dateSummary(f.dateRange(), rtl);
    case Section::txnKind:
        return Labels::kind(f.txnKind(), Labels::Place::summary, rtl);
    case Section::paymentStatus:
        return Labels::status(f.paymentStatus(), Labels::Place::summary, rtl);
    case Section::amount:
        return Labels::amountSummary(f.amountRange(), rtl);
    case Section::sort:
        return Labels::sort(f.sort(), rtl);
    }
    return {};
}
