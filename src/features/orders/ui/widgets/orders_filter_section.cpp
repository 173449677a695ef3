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
#include "shared/filters/ui/filter_lookup_multi_select.h"
#include "shared/filters/ui/filter_multi_pick_list.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_label.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace {
constexpr int chipGap = 6;

QString pick(bool rtl, const char *en, const char *ar)
{
    return QString::fromUtf8(rtl ? ar : en);
}

QVBoxLayout *column(QWidget *body, int spacing = 10)
{
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// A record list for a pick list or a lookup, watched from one of the fixed tables below.
using Items = std::vector<FilterPickItem>;

std::unique_ptr<QueryWatch> watchItems(AppDatabase &db, const QString &table, const QString &where, bool byName,
                                       std::function<void(const Items &)> onItems)
{
    // The table and the condition are constants of this file; nothing typed reaches the SQL.
    QString sql = QStringLiteral("SELECT id, name FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return db.watch<Items>(
        {table},
        [sql, byName](SqlConnection &c) {
            Items items;
            for (const SqlRow &row : c.select(sql))
                items.push_back({row.text(u"id"), row.text(u"name")});
            if (byName) {
                // Plain code-unit order of the names, as they are stored.
                std::stable_sort(items.begin(), items.end(),
                                 [](const FilterPickItem &a, const FilterPickItem &b) { return a.label < b.label; });
            }
            return items;
        },
        std::move(onItems),
        [table](const QString &error) {
            qWarning().noquote() << "OrdersFilterSection: reading" << table << "failed:" << error;
        });
}

QStringList toggled(QStringList list, const QString &value)
{
    if (!list.removeOne(value))
        list.append(value);
    return list;
}

// One chip of a single- or multiple-choice body.
struct Option
{
    std::optional<QString> value; // none for All
    QString label;
    FilterChoiceChip::Look look;
};

QString chipName(const QString &prefix, const std::optional<QString> &value)
{
    return prefix + value.value_or(QStringLiteral("all"));
}

// Status, return status and sort: one chip per option, the chip of the current value selected;
// a tap hands over the chip's value even when it is selected already, so it stays selected.
class SingleChoiceBody : public OrdersFilterSection
{
public:
    using Current = std::function<std::optional<QString>(const OrdersFilterState &)>;
    using Apply = std::function<OrdersFilterState(const OrdersFilterState &, const std::optional<QString> &)>;

    SingleChoiceBody(const OrdersFilterState &state, Update update, const QString &prefix, std::vector<Option> options,
                     Current current, Apply apply, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_current(std::move(current)),
          m_apply(std::move(apply))
    {
        auto *wrap = new VWrapLayout(this, chipGap, chipGap);
        for (Option &option : options) {
            auto *chip = new FilterChoiceChip(option.label, false, option.look, this);
            chip->setObjectName(chipName(prefix, option.value));
            connect(chip, &QAbstractButton::clicked, this,
                    [this, value = option.value] { patch(m_apply(this->state(), value)); });
            wrap->addWidget(chip);
            m_chips.push_back({option.value, chip});
        }
        refresh();
    }

protected:
    void refresh() override
    {
        const std::optional<QString> current = m_current(state());
        for (auto &[value, chip] : m_chips)
            chip->setSelected(value == current);
    }

private:
    Current m_current;
    Apply m_apply;
    std::vector<std::pair<std::optional<QString>, FilterChoiceChip *>> m_chips;
};

// Payment methods and sources: a chip is selected while its value is in the list; a tap takes
// the value out, or appends it, so the list keeps the order of picking. Values no chip carries
// stay in the list untouched.
class MultiChoiceBody : public OrdersFilterSection
{
public:
    using Current = std::function<QStringList(const OrdersFilterState &)>;
    using Apply = std::function<OrdersFilterState(const OrdersFilterState &, const QStringList &)>;

    MultiChoiceBody(const OrdersFilterState &state, Update update, const QString &prefix, std::vector<Option> options,
                    Current current, Apply apply, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_current(std::move(current)),
          m_apply(std::move(apply))
    {
        auto *wrap = new VWrapLayout(this, chipGap, chipGap);
        for (Option &option : options) {
            auto *chip = new FilterChoiceChip(option.label, false, option.look, this);
            const QString value = option.value.value_or(QString());
            chip->setObjectName(prefix + value);
            connect(chip, &QAbstractButton::clicked, this, [this, value] {
                patch(m_apply(this->state(), toggled(m_current(this->state()), value)));
            });
            wrap->addWidget(chip);
            m_chips.push_back({value, chip});
        }
        refresh();
    }

protected:
    void refresh() override
    {
        const QStringList current = m_current(state());
        for (auto &[value, chip] : m_chips)
            chip->setSelected(current.contains(value));
    }

private:
    Current m_current;
    Apply m_apply;
    std::vector<std::pair<QString, FilterChoiceChip *>> m_chips;
};

class OrderNumberBody : public OrdersFilterSection
{
public:
    OrderNumberBody(const OrdersFilterState &state, Update update, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        const bool rtl = ResponsiveContext::isRtl(this);
        m_condition = new FilterTextCondition(
            state.orderNumber(),
            [this](TextFilter value) {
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
                c.*write = flag;
                patch(this->state().copyWith(c));
            },
            yes, no, this);
        column(this)->addWidget(m_toggle);
    }

protected:
    void refresh() override { m_toggle->setValue((state().*m_read)()); }

private:
    Read m_read;
    FilterTernaryToggle *m_toggle;
};

class AmountBody : public OrdersFilterSection
{
public:
    AmountBody(const OrdersFilterState &state, VTextController *min, VTextController *max,
               std::function<void()> commit, QWidget *parent)
        : OrdersFilterSection(state, {}, parent)
    {
        auto *range = new FilterRangeBody(min, max, std::move(commit), this);
        range->setObjectName(QStringLiteral("amountRange"));
        column(this)->addWidget(range);
    }

protected:
    // The fields show the sheet's controllers, which the sheet keeps in step itself.
    void refresh() override {}
};

class DateBody : public OrdersFilterSection
{
public:
    DateBody(const OrdersFilterState &state, Update update, Clock clock, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent), m_clock(std::move(clock))
    {
        auto *wrap = new VWrapLayout(this, chipGap, chipGap);
        const bool rtl = ResponsiveContext::isRtl(this);
        for (const OrdersDatePresets::Preset &preset : OrdersDatePresets::presets(rtl, m_clock())) {
            auto *chip = new FilterChoiceChip(preset.label, false, {}, this);
            chip->setObjectName(QStringLiteral("dateChip_") + preset.key);
            connect(chip, &QAbstractButton::clicked, this, [this, key = preset.key] { choose(key); });
            wrap->addWidget(chip);
            m_presets.push_back({preset.key, chip});
        }
        FilterChoiceChip::Look custom;
        custom.icon = VIcons::calendar;
        custom.iconColor = AppTheme::of(this).colorScheme.primary;
        m_custom = new FilterChoiceChip(QString(), false, custom, this);
        m_custom->setObjectName(QStringLiteral("dateChip_custom"));
        connect(m_custom, &QAbstractButton::clicked, this, [this] { pickRange(); });
        wrap->addWidget(m_custom);
        refresh();
    }

protected:
    void refresh() override
    {
        const DateTime now = m_clock();
        const DateRange &range = state().dateRange();
        const bool custom = OrdersDatePresets::isCustomActive(range, now);
        const QString matching = custom ? QString() : OrdersDatePresets::matchingKey(range, now);
        for (auto &[key, chip] : m_presets)
            chip->setSelected(key == matching);
        m_custom->setSelected(custom);
        const bool rtl = ResponsiveContext::isRtl(this);
        m_custom->setLabel(custom ? FilterLabels::dateChip(range, rtl) : FilterLabels::custom(rtl));
    }

private:
    void choose(const QString &key)
    {
        // The presets are worked out again at the tap, so a sheet left open overnight picks today.
        for (const OrdersDatePresets::Preset &preset : OrdersDatePresets::presets(false, m_clock())) {
            if (preset.key == key) {
                OrdersFilterState::Changes c;
                c.dateRange = preset.range;
                patch(state().copyWith(c));
                return;
            }
        }
    }

    QCoro::Task<void> pickRange()
    {
        if (m_picking)
            co_return;
        m_picking = true;
        QPointer<DateBody> self(this);
        const DateRange &range = state().dateRange();
        std::optional<VDateRangePicker::Range> initial;
        if (range.start() && range.end()) {
            initial = VDateRangePicker::Range{QDateTime::fromMSecsSinceEpoch(range.start()->toMSecs()).date(),
                                              QDateTime::fromMSecsSinceEpoch(range.end()->toMSecs()).date()};
        }
        const int year = QDateTime::fromMSecsSinceEpoch(m_clock().toMSecs()).date().year();
        auto picking = VDateRangePicker::pick(this, initial, QDate(year - 5, 1, 1), QDate(year + 1, 1, 1));
        const std::optional<VDateRangePicker::Range> picked = co_await picking;
        if (!self)
            co_return;
        m_picking = false;
        if (!picked)
            co_return;
        OrdersFilterState::Changes c;
        c.dateRange = DateRange::forDays(picked->start, picked->end);
        patch(state().copyWith(c));
    }

    Clock m_clock;
    std::vector<std::pair<QString, FilterChoiceChip *>> m_presets;
    FilterChoiceChip *m_custom;
    bool m_picking = false;
};

class CustomerBody : public OrdersFilterSection
{
public:
    CustomerBody(const OrdersFilterState &state, Update update, AppDatabase &db, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        const bool rtl = ResponsiveContext::isRtl(this);
        QVBoxLayout *layout = column(this);
        m_name = new FilterTextCondition(
            state.customerName(),
            [this](TextFilter value) {
                OrdersFilterState::Changes c;
                c.customerName = std::move(value);
                patch(this->state().copyWith(c));
            },
            pick(rtl, "Customer name…", "اسم العميل…"), this);
        m_name->setObjectName(QStringLiteral("customerNameCondition"));
        layout->addWidget(m_name);
        m_list = new FilterMultiPickList(
            {}, state.customerName(), state.customerIds(),
            [this](const QString &id) {
                OrdersFilterState::Changes c;
                c.customerIds = toggled(this->state().customerIds(), id);
                patch(this->state().copyWith(c));
            },
            pick(rtl, "No customers", "لا يوجد عملاء"), this);
        m_list->setObjectName(QStringLiteral("customerPickList"));
        layout->addWidget(m_list);
        m_watch = watchItems(db, QStringLiteral("contacts"), QStringLiteral("is_customer = 1"), false,
                             [this](const Items &items) { m_list->setItems(items); });
    }

protected:
    void refresh() override
    {
        m_name->setValue(state().customerName());
        m_list->setQuery(state().customerName());
        m_list->setSelectedIds(state().customerIds());
    }

private:
    FilterTextCondition *m_name;
    FilterMultiPickList *m_list;
    std::unique_ptr<QueryWatch> m_watch;
};

class ProductBody : public OrdersFilterSection
{
public:
    ProductBody(const OrdersFilterState &state, Update update, AppDatabase &db, QWidget *parent)
        : OrdersFilterSection(state, std::move(update), parent)
    {
        const bool rtl = ResponsiveContext::isRtl(this);
        QVBoxLayout *layout = column(this);
        m_name = new FilterTextCondition(
            state.productName(),
            [this](TextFilter value) {
                OrdersFilterState::Changes c;
                c.productName = std::move(value);
                patch(this->state().copyWith(c));
            },
            pick(rtl, "Product name…", "اسم المادة…"), this);
        m_name->setObjectName(QStringLiteral("productNameCondition"));
        layout->addWidget(m_name);
        m_list = new FilterMultiPickList(
            {}, state.productName(), state.productIds(),
            [this](const QString &id) {
                OrdersFilterState::Changes c;
                c.productIds = toggled(this->state().productIds(), id);
                patch(this->state().copyWith(c));
            },
            pick(rtl, "No products", "لا مواد"), this);
        m_list->setObjectName(QStringLiteral("productPickList"));
        layout->addWidget(m_list);
        m_watches.push_back(watchItems(db, QStringLiteral("products"), {}, true,
                                       [this](const Items &items) { m_list->setItems(items); }));

        m_categories = addLookup(db, layout, QStringLiteral("categories"), pick(rtl, "Category", "التصنيف"),
                                 pick(rtl, "No categories", "لا تصنيفات"), &OrdersFilterState::categoryIds,
                                 &OrdersFilterState::Changes::categoryIds);
        m_brands = addLookup(db, layout, QStringLiteral("brands"), pick(rtl, "Brand", "العلامة التجارية"),
                             pick(rtl, "No brands", "لا علامات"), &OrdersFilterState::brandIds,
                             &OrdersFilterState::Changes::brandIds);
        m_units = addLookup(db, layout, QStringLiteral("units"), pick(rtl, "Unit", "الوحدة"),
                            pick(rtl, "No units", "لا وحدات"), &OrdersFilterState::unitIds,
                            &OrdersFilterState::Changes::unitIds);
    }

protected:
    void refresh() override
    {
        m_name->setValue(state().productName());
        m_list->setQuery(state().productName());
        m_list->setSelectedIds(state().productIds());
        m_categories->setSelectedIds(state().categoryIds());
        m_brands->setSelectedIds(state().brandIds());
        m_units->setSelectedIds(state().unitIds());
    }

private:
    using Read = const QStringList &(OrdersFilterState::*)() const;
    using Write = std::optional<QStringList> OrdersFilterState::Changes::*;

    FilterLookupMultiSelect *addLookup(AppDatabase &db, QVBoxLayout *layout, const QString &table,
                                       const QString &caption, const QString &emptyText, Read read, Write write)
    {
        auto *label = new FilterSectionLabel(caption, this);
        layout->addWidget(label);
        auto *lookup = new FilterLookupMultiSelect(
            (state().*read)(),
            [this, write](const QStringList &ids) {
                OrdersFilterState::Changes c;
                c.*write = ids;
                patch(this->state().copyWith(c));
            },
            emptyText, this);
        lookup->setObjectName(table + QStringLiteral("Lookup"));
        layout->addWidget(lookup);
        m_watches.push_back(
            watchItems(db, table, {}, false, [lookup](const Items &items) { lookup->setItems(items); }));
        return lookup;
    }

    FilterTextCondition *m_name;
    FilterMultiPickList *m_list;
    FilterLookupMultiSelect *m_categories;
    FilterLookupMultiSelect *m_brands;
    FilterLookupMultiSelect *m_units;
    std::vector<std::unique_ptr<QueryWatch>> m_watches;
};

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
    look.iconColor = color;
    return look;
}
} // namespace

OrdersFilterSection::OrdersFilterSection(const OrdersFilterState &state, Update update, QWidget *parent)
    : QWidget(parent), m_state(state), m_update(std::move(update))
{
}

void OrdersFilterSection::setState(const OrdersFilterState &state)
{
    m_state = state;
    refresh();
}

void OrdersFilterSection::patch(const OrdersFilterState &next)
{
    if (m_update)
        m_update(next);
}

OrdersFilterSection *OrdersFilterSection::orderNumber(const OrdersFilterState &state, Update update, QWidget *parent)
{
    return new OrderNumberBody(state, std::move(update), parent);
}

OrdersFilterSection *OrdersFilterSection::status(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    std::vector<Option> options{{std::nullopt, pick(rtl, "All", "الكل"), {}}};
    for (const char *value : {"pending", "confirmed", "delivered", "cancelled"}) {
        const std::optional<QString> status = QString::fromLatin1(value);
        options.push_back({status, OrdersFilterLabels::status(status, rtl), dot(*OrdersFilterLabels::statusColor(status))});
    }
    auto *body = new SingleChoiceBody(
        state, std::move(update), QStringLiteral("statusChip_"), std::move(options),
        [](const OrdersFilterState &s) { return s.status(); },
        [](const OrdersFilterState &s, const std::optional<QString> &value) {
            OrdersFilterState::Changes c;
            c.status = value;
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
    auto *body = new ProductBody(state, std::move(update), db, parent);
    body->setObjectName(QStringLiteral("productSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::paymentMethod(const OrdersFilterState &state, Update update,
                                                        QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    auto method = [](VIconData glyph, const QColor &color) {
        FilterChoiceChip::Look look = icon(glyph);
        look.accent = color;
        look.bold = true;
        return look;
    };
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
    auto *body = new FlagBody(state, std::move(update), &OrdersFilterState::couponFlag,
                              &OrdersFilterState::Changes::couponFlag, pick(rtl, "With coupon", "مع قسيمة"),
                              pick(rtl, "Without", "بدون قسيمة"), parent);
    body->setObjectName(QStringLiteral("couponSection"));
    return body;
}

OrdersFilterSection *OrdersFilterSection::sync(const OrdersFilterState &state, Update update, QWidget *parent)
{
    const bool rtl = ResponsiveContext::isRtl(parent);
    auto *body = new FlagBody(state, std::move(update), &OrdersFilterState::syncFlag,
                              &OrdersFilterState::Changes::syncFlag, pick(rtl, "Synced", "متزامن"),
                              pick(rtl, "Pending", "قيد الانتظار"), parent);
    body->setObjectName(QStringLiteral("syncSection"));
    return body;
}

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
            c.sort = sortNamed(value.value_or(QString()));
            return s.copyWith(c);
        },
        parent);
    body->setObjectName(QStringLiteral("sortSection"));
    return body;
}
