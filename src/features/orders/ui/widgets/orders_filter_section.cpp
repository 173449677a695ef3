/*
 * Builds the bodies of the orders filter's sections, each a widget around a shared control and a
 * copy of the whole filter state. The static factories choose words, icons and colours; the
 * classes in the unnamed namespace connect the control. An edit makes the control call a lambda,
 * which derives a new state with the edited part replaced and sends it out through patch(). The
 * owner answers with setState(), which stores the state and lets refresh() update the control. The
 * amount section is the exception and works on text controllers it is given.
 */
#include "features/orders/ui/widgets/orders_filter_section.h"

#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/orders_date_presets.h"
#include "features/orders/ui/widgets/orders_filter_colors.h"
#include "features/orders/ui/widgets/orders_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/amount_sort.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_multi_choice_body.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {

QString pick(bool rtl, const char *en, const char *ar)
{
    return QString::fromUtf8(rtl ? ar : en);
}

// Without margins of its own, the body leaves its insets to the holder around it. Call it once for
// a body, since a widget takes only one layout.
QVBoxLayout *column(QWidget *body, int spacing = 10)
{
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// One chip of a single- or multiple-choice body.
struct Option
{
    std::optional<QString> value; // none for All
    QString label;
    FilterChoiceChip::Look look;
};

// Status, return status and sort: the shared single-choice chips over one part of the state.
class SingleChoiceBody : public OrdersFilterSection
{
public:
    using Current = std::function<std::optional<QString>(const OrdersFilterState &)>;
    using Apply = std::function<OrdersFilterState(const OrdersFilterState &, const std::optional<QString> &)>;

    // current reads the selected value out of a state and apply returns a state with a new value
    // in it, so this class never needs to know which part of the filter it edits.
    SingleChoiceBody(const OrdersFilterState &state, Update update, const QString &prefix, std::vector<Option> options,
                     Current current, Apply apply, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_current(std::move(current))
    {
        std::vector<FilterSingleChoiceBody::Option> chips;
        for (Option &option : options)
            chips.push_back({option.value, option.label, option.look});
        // current has already been moved into m_current, so the first selection must be read
        // through the member.
        m_chips = new FilterSingleChoiceBody(
            prefix, std::move(chips), m_current(state),
            [this, apply = std::move(apply)](const std::optional<QString> &value) {
                // this->state() is needed because the constructor's parameter hides the method. It
                // also reads the copy at the time of the tap: with Pending chosen earlier in
                // another section, picking a sort keeps it.
                patch(apply(this->state(), value));
            },
            this);
        column(this)->addWidget(m_chips);
    }

protected:
    void refresh() override { m_chips->setCurrent(m_current(state())); }

private:
    Current m_current;
    FilterSingleChoiceBody *m_chips;
};

// Payment methods and sources: the shared multiple-choice chips over one list of the state.
class MultiChoiceBody : public OrdersFilterSection
{
public:
    using Current = std::function<QStringList(const OrdersFilterState &)>;
    using Apply = std::function<OrdersFilterState(const OrdersFilterState &, const QStringList &)>;

    // Works like SingleChoiceBody, but the value is the full list of selected codes and the
    // control hands over the whole new list on a change. An empty list means the part is not set.
    MultiChoiceBody(const OrdersFilterState &state, Update update, const QString &prefix, std::vector<Option> options,
                    Current current, Apply apply, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_current(std::move(current))
    {
        std::vector<FilterMultiChoiceBody::Option> chips;
        // The shared option needs a plain string. The payment and source options all carry a
        // value, so the empty fallback is not used by them.
        for (Option &option : options)
            chips.push_back({option.value.value_or(QString()), option.label, option.look});
        m_chips = new FilterMultiChoiceBody(
            prefix, std::move(chips), m_current(state),
            [this, apply = std::move(apply)](const QStringList &values) { patch(apply(this->state(), values)); }, this);
        column(this)->addWidget(m_chips);
    }

protected:
    void refresh() override { m_chips->setCurrent(m_current(state())); }

private:
    Current m_current;
    FilterMultiChoiceBody *m_chips;
};

// Edits the text condition on the order number. The control delivers a complete TextFilter, mode
// and query together, so it replaces the old one as a whole.
class OrderNumberBody : public OrdersFilterSection
{
public:
    OrderNumberBody(const OrdersFilterState &state, Update update, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        // The base constructor has already set the parent, so the direction inherited from the
        // holder can be read from this.
        const bool rtl = ResponsiveContext::isRtl(this);
        m_condition = new FilterTextCondition(
            state.orderNumber(),
            [this](TextFilter value) {
                // Changes names just the parts to replace; what is left unset here is carried over
                // from the current state by copyWith().
                OrdersFilterState::Changes c;
                c.orderNumber = std::move(value);
                patch(this->state().copyWith(c));
            },
            pick(rtl, "Order ID…", "ID أو رقم الطلب"), this);
        m_condition->setObjectName(QStringLiteral("orderNumberCondition"));
        column(this)->addWidget(m_condition);
    }

protected:
    void refresh() override { m_condition->setValue(state().orderNumber()); }

private:
    FilterTextCondition *m_condition;
};

// One class serves both the coupon and the sync flag. Read points to the getter and Write to the
// matching optional in Changes; the two must name the same flag, or the toggle would show one part
// and edit another.
class FlagBody : public OrdersFilterSection
{
public:
    using Read = TernaryFlag (OrdersFilterState::*)() const;
    using Write = std::optional<TernaryFlag> OrdersFilterState::Changes::*;

    FlagBody(const OrdersFilterState &state, Update update, Read read, Write write, const QString &yes,
             const QString &no, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_read(read)
    {
        m_toggle = new FilterTernaryToggle(
            (state.*read)(),
            [this, write](TernaryFlag flag) {
                OrdersFilterState::Changes c;
                // TernaryFlag::any is stored as a filled optional as well, so going back to no
                // restriction counts as a change and is not mistaken for a part left alone.
                c.*write = flag;
                patch(this->state().copyWith(c));
            },
            yes, no, this);
        column(this)->addWidget(m_toggle);
    }

protected:
    void refresh() override { m_toggle->setValue((state().*m_read)()); }

private:
    // refresh() needs the getter for as long as the body lives, while the write pointer is needed
    // only by the lambda, which holds its own copy.
    Read m_read;
    FilterTernaryToggle *m_toggle;
};

// Passes an empty Update to the base class, so patch() would do nothing here. What is typed goes
// into the two controllers given by the caller, and commit tells the caller to take it over.
class AmountBody : public OrdersFilterSection
{
public:
    AmountBody(const OrdersFilterState &state, VTextController *min, VTextController *max,
               std::function<void()> commit, QWidget *parent)
        : OrdersFilterSection(state, {}, parent)
    {
        // Kept in a local variable because refresh() has nothing to update; the parent owns the
        // widget.
        auto *range = new FilterRangeBody(min, max, std::move(commit), this);
        range->setObjectName(QStringLiteral("amountRange"));
        column(this)->addWidget(range);
    }

protected:
    // The fields show the sheet's controllers, which the sheet keeps in step itself.
    void refresh() override {}
};

// Edits the date range with the order sheet's presets. A preset and a custom range both arrive as
// a DateRange and are stored the same way; the state does not record which preset was used.
class DateBody : public OrdersFilterSection
{
public:
    DateBody(const OrdersFilterState &state, Update update, Clock clock, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        m_body = new FilterDateBody(
            OrdersDatePresets::offered(), std::move(clock), state.dateRange(),
            [this](const DateRange &range) {
                OrdersFilterState::Changes c;
                c.dateRange = range;
                patch(this->state().copyWith(c));
            },
            this);
        column(this)->addWidget(m_body);
    }

protected:
    void refresh() override { m_body->setRange(state().dateRange()); }

private:
    FilterDateBody *m_body;
};

// Two parts of the state meet here, the picked customer ids and a condition on the name. Each has
// a callback that changes its own part, and refresh() passes both so the control shows them
// together.
class CustomerBody : public OrdersFilterSection
{
public:
    CustomerBody(const OrdersFilterState &state, Update update, AppDatabase &db, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        const bool rtl = ResponsiveContext::isRtl(this);
        // The second string in the braces is an SQL condition that narrows the list to parties
        // marked as customers. It is fixed text; what the user types goes through the name
        // condition and not into this string.
        m_body = new FilterPartyBody(
            db,
            {QStringLiteral("customer"), QStringLiteral("is_customer = 1"), pick(rtl, "Customer name…", "اسم العميل…"),
             pick(rtl, "No customers", "لا يوجد عملاء")},
            state.customerIds(), state.customerName(),
            [this](const QStringList &ids) {
                OrdersFilterState::Changes c;
                c.customerIds = ids;
                patch(this->state().copyWith(c));
            },
            [this](const TextFilter &name) {
                OrdersFilterState::Changes c;
                c.customerName = name;
                patch(this->state().copyWith(c));
            },
            this);
        column(this)->addWidget(m_body);
    }

protected:
    void refresh() override { m_body->setValue(state().customerIds(), state().customerName()); }

private:
    FilterPartyBody *m_body;
};

// The control edits five parts as one value, so a change writes all five back. After picking a
// brand, the product, category and unit parts are written again with the values the control holds.
class ProductBody : public OrdersFilterSection
{
public:
    ProductBody(const OrdersFilterState &state, Update update, AppDatabase &db, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        m_body = new FilterProductBody(
            db, productsOf(state),
            [this](const FilterProductBody::Value &value) {
                OrdersFilterState::Changes c;
                c.productIds = value.productIds;
                c.productName = value.productName;
                c.categoryIds = value.categoryIds;
                c.brandIds = value.brandIds;
                c.unitIds = value.unitIds;
                patch(this->state().copyWith(c));
            },
            this);
        column(this)->addWidget(m_body);
    }

protected:
    void refresh() override { m_body->setValue(productsOf(state())); }

private:
    static FilterProductBody::Value productsOf(const OrdersFilterState &s)
    {
        // The fields are filled by position, so this order must match the declaration of Value.
        // Several of them are id lists, and swapping two might still compile.
        return {s.productIds(), s.productName(), s.categoryIds(), s.brandIds(), s.unitIds()};
    }

    FilterProductBody *m_body;
};

// The position of a name in the table is used as the enum value, so the table must follow the
// order of AmountSort. An unknown or empty name falls back to none.
AmountSort sortNamed(const QString &name)
{
    const auto &names = FilterEnumNames<AmountSort>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name == QLatin1String(names[i]))
            return AmountSort(i);
    }
    return AmountSort::none;
}

FilterChoiceChip::Look dot(const QColor &color)
{
    FilterChoiceChip::Look look;
    look.dot = color;
    return look;
}

FilterChoiceChip::Look icon(VIconData glyph, std::optional<QColor> color = std::nullopt)
{
    FilterChoiceChip::Look look;
    look.icon = glyph;
    // Left empty when the caller gives no colour, which leaves the choice to the chip.
    look.iconColor = color;
    return look;
}
} // namespace

// Does not call refresh(): it is virtual, and the control it would update has not been made yet.
// The derived constructors take their first value straight from state.
OrdersFilterSection::OrdersFilterSection(const OrdersFilterState &state, Update update, QWidget *parent)
    : QWidget(parent), m_state(state), m_update(std::move(update))
{
}

void OrdersFilterSection::setState(const OrdersFilterState &state)
{
    // Stored before refresh(), which reads it through state(). m_update is not called from here,
    // so a state set by the owner is not reported back by this method.
    m_state = state;
    refresh();
}

// Leaves m_state as it was. The new state counts here only once the owner passes it back through
// setState(), so the owner may also answer with a different one.
void OrdersFilterSection::patch(const OrdersFilterState &next)
{
    if (m_update)
        m_update(next);
}

// The returned body belongs to parent through Qt's object tree and goes when the holder is
// deleted. The same holds for the other factories.
OrdersFilterSection *OrdersFilterSection::orderNumber(const OrdersFilterState &state, Update update, QWidget *parent)
{
    return new OrderNumberBody(state, std::move(update), parent);
}

OrdersFilterSection *OrdersFilterSection::status(const OrdersFilterState &state, Update update, QWidget *parent)
{
    // Read from parent because the labels are needed before the body exists. The words are fixed
    // at that point and are not picked again by setState().
    const bool rtl = ResponsiveContext::isRtl(parent);
    // The All chip carries no value, which is how a tap on it reaches apply as an empty optional.
    std::vector<Option> options{{std::nullopt, pick(rtl, "All", "الكل"), {}}};
    for (const char *value : {"pending", "confirmed", "delivered", "cancelled"}) {
        const std::optional<QString> status = QString::fromLatin1(value);
        // The dereference relies on statusColor() knowing the four codes of this loop. An empty
        // optional here would be undefined behaviour, so add a colour there before adding a code.
        options.push_back({status, OrdersFilterLabels::status(status, rtl), dot(*OrdersFilterLabels::statusColor(status))});
    }
    auto *body = new SingleChoiceBody(
        state, std::move(update), QStringLiteral("statusChip_"), std::move(options),
        [](const OrdersFilterState &s) { return s.status(); },
        [](const OrdersFilterState &s, const std::optional<QString> &value) {
            OrdersFilterState::Changes c;
            c.status = value;
            // An empty status in Changes reads as "not changed", so clearing needs its own flag.
            // Tapping All gives no status and clearStatus true; tapping Pending gives "pending"
            // and false.
            c.clearStatus = !value;
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("statusSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::date(const OrdersFilterState &state, Update update, Clock clock,
                                               QWidget *parent)
{
    // The clock is passed along so that the presets are worked out from the same time source as
    // the date summary of the page.
    auto *body = new DateBody(state, std::move(update), std::move(clock), parent);
    body->setObjectName(QStringLiteral("dateSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::customer(const OrdersFilterState &state, Update update, AppDatabase &db,
                                                   QWidget *parent)
{
    auto *body = new CustomerBody(state, std::move(update), db, parent);
    body->setObjectName(QStringLiteral("customerSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::product(const OrdersFilterState &state, Update update, AppDatabase &db,
                                                  QWidget *parent)
{
    // db is taken by reference down to the shared control, so the database has to outlive the
    // body.
    auto *body = new ProductBody(state, std::move(update), db, parent);
    body->setObjectName(QStringLiteral("productSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::paymentMethod(const OrdersFilterState &state, Update update,
                                                        QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    // The colour becomes the chip's accent and not its icon colour, unlike the source chips, which
    // tint the icon alone.
    auto method = [](VIconData glyph, const QColor &color) {
        FilterChoiceChip::Look look = icon(glyph);
        look.accent = color;
        look.bold = true;
        return look;
    };
    // The codes are the ones OrdersFilterLabels::paymentMethod() compares with, so a renamed code
    // must change in both places or the summary shows it raw. There is no All chip: clearing the
    // selection has that meaning.
    std::vector<Option> options{
        {QStringLiteral("cash"), pick(rtl, "Cash", "نقدي"), method(VIcons::cash, OrdersFilterColors::cash)},
        {QStringLiteral("card"), pick(rtl, "Card", "بطاقة"), method(VIcons::invoice, OrdersFilterColors::card)},
        {QStringLiteral("bank_transfer"), pick(rtl, "Transfer", "تحويل بنكي"),
         method(VIcons::bank, OrdersFilterColors::bankTransfer)},
    };
    auto *body = new MultiChoiceBody(
        state, std::move(update), QStringLiteral("paymentChip_"), std::move(options),
        [](const OrdersFilterState &s) { return s.paymentMethods(); },
        [](const OrdersFilterState &s, const QStringList &methods) {
            OrdersFilterState::Changes c;
            c.paymentMethods = methods;
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("paymentMethodSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::source(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    const QColor primary = AppTheme::of(parent).colorScheme.primary;
    // The chips have words of their own, and these may differ from the summary: online_store reads
    // "Online" here and "Store" at the end of the row.
    std::vector<Option> options{
        {QStringLiteral("pos"), QStringLiteral("POS"), icon(VIcons::barcode, primary)},
        {QStringLiteral("pos_mobile"), pick(rtl, "Mobile", "جوال"), icon(VIcons::phone, primary)},
        {QStringLiteral("pos_web"), pick(rtl, "Web", "ويب"), icon(VIcons::report, primary)},
        {QStringLiteral("online_store"), pick(rtl, "Online", "متجر إلكتروني"), icon(VIcons::cart, primary)},
    };
    auto *body = new MultiChoiceBody(
        state, std::move(update), QStringLiteral("sourceChip_"), std::move(options),
        [](const OrdersFilterState &s) { return s.sources(); },
        [](const OrdersFilterState &s, const QStringList &sources) {
            OrdersFilterState::Changes c;
            c.sources = sources;
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("sourceSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::returnStatus(const OrdersFilterState &state, Update update,
                                                       QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    // The first two chips are easily confused: All has no value and lifts the restriction, while
    // None stores "none" and is a filter in its own right.
    std::vector<Option> options{
        {std::nullopt, pick(rtl, "All", "الكل"), {}},
        {QStringLiteral("none"), pick(rtl, "None", "بدون"), dot(OrdersFilterColors::noReturn)},
        {QStringLiteral("partial"), pick(rtl, "Partial", "جزئي"), dot(OrdersFilterColors::partialReturn)},
        {QStringLiteral("full"), pick(rtl, "Full", "كامل"), dot(OrdersFilterColors::fullReturn)},
    };
    auto *body = new SingleChoiceBody(
        state, std::move(update), QStringLiteral("returnChip_"), std::move(options),
        [](const OrdersFilterState &s) { return s.returnStatus(); },
        [](const OrdersFilterState &s, const std::optional<QString> &value) {
            OrdersFilterState::Changes c;
            c.returnStatus = value;
            // As with the status, an empty value alone would leave the old return status in place.
            c.clearReturnStatus = !value;
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("returnStatusSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::coupon(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    // The first label stands for TernaryFlag::yes and the second for no. The getter and the
    // Changes field are given as a pair and must both be the coupon's.
    auto *body = new FlagBody(state, std::move(update), &OrdersFilterState::couponFlag,
                              &OrdersFilterState::Changes::couponFlag, pick(rtl, "With coupon", "مع قسيمة"),
                              pick(rtl, "Without", "بدون قسيمة"), parent);
    body->setObjectName(QStringLiteral("couponSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::sync(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    // Here yes means synced and no means still pending, so the two labels must not be swapped.
    auto *body = new FlagBody(state, std::move(update), &OrdersFilterState::syncFlag,
                              &OrdersFilterState::Changes::syncFlag, pick(rtl, "Synced", "متزامن"),
                              pick(rtl, "Pending", "قيد الانتظار"), parent);
    body->setObjectName(QStringLiteral("syncSection"));
    return body;
}

// Takes no Update, unlike the other factories. The body keeps a copy of the state but does not
// show it; the numbers come from min and max.
OrdersFilterSection *OrdersFilterSection::amount(const OrdersFilterState &state, VTextController *min,
                                                 VTextController *max, std::function<void()> commit, QWidget *parent)
{
    auto *body = new AmountBody(state, min, max, std::move(commit), parent);
    body->setObjectName(QStringLiteral("amountSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::sort(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    // No chip here is without a value: "none" is the name of the default order, so one of the
    // three chips can be lit at any time.
    std::vector<Option> options{
        {QStringLiteral("none"), pick(rtl, "Newest", "الأحدث"), icon(VIcons::clock)},
        {QStringLiteral("desc"), pick(rtl, "Highest", "الأعلى مبلغاً"), icon(VIcons::arrowDown)},
        {QStringLiteral("asc"), pick(rtl, "Lowest", "الأدنى مبلغاً"), icon(VIcons::arrowUp)},
    };
    auto *body = new SingleChoiceBody(
        state, std::move(update), QStringLiteral("sortChip_"), std::move(options),
        [](const OrdersFilterState &s) { return std::optional<QString>(QString::fromLatin1(FilterEnum::name(s.sort()))); },
        [](const OrdersFilterState &s, const std::optional<QString> &value) {
            OrdersFilterState::Changes c;
            // No clear flag is needed, because none is an ordinary value of the enum and is stored
            // like the others. An empty selection also ends up as none.
            c.sort = sortNamed(value.value_or(QString()));
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("sortSection"));
    return body;
}
