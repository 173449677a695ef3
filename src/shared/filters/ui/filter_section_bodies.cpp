/*
 * Builds the controls inside a filter sheet's sections: choice chips, date chips with a range
 * picker, and pick lists fed from database tables. An edit goes out through the callback given to
 * the constructor, and the new value comes back through setCurrent, setRange or setValue, which
 * set the selection. The lists start without items and fill when a QueryWatch delivers rows. A
 * body that watches tables owns its watches, because their callbacks hold plain pointers into it.
 */
#include "shared/filters/ui/filter_section_bodies.h"

#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_date_presets.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_lookup_multi_select.h"
#include "shared/filters/ui/filter_multi_pick_list.h"
#include "shared/filters/ui/filter_section_label.h"
#include "shared/filters/ui/filter_text_condition.h"
#include "shared/widgets/v_date_range_picker.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QDateTime>
#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int sectionChipGap = 6;

QString sectionWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// The layout becomes the body's own, and FilterProductBody relies on it being a QVBoxLayout when
// it casts layout() back in addLookup and place.
QVBoxLayout *sectionColumn(QWidget *body)
{
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    return layout;
}

using PickItems = std::vector<FilterPickItem>;

// The records of a pick list or a lookup, watched from one of the program's own tables.
std::unique_ptr<QueryWatch> watchPickItems(AppDatabase &db, const QString &table, const QString &where, bool byName,
                                           std::function<void(const PickItems &)> onItems)
{
    // The table and the condition are the program's constants; nothing typed reaches the SQL.
    QString sql = QStringLiteral("SELECT id, name FROM ") + table;
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    return db.watch<PickItems>(
        {table},
        [sql, byName](SqlConnection &c) {
            PickItems items;
            for (const SqlRow &row : c.select(sql))
                items.push_back({row.text(u"id"), row.text(u"name")});
            // Without byName the rows keep the order of the query, which has no ORDER BY. With it
            // "Zinc" comes before "apple", as Z is 0x5A and a is 0x61, and equal names keep their
            // query order.
            if (byName) {
                // Plain code-unit order of the names, as they are stored.
                std::stable_sort(items.begin(), items.end(),
                                 [](const FilterPickItem &a, const FilterPickItem &b) { return a.label < b.label; });
            }
            return items;
        },
        std::move(onItems),
        [table](const QString &error) {
            qWarning().noquote() << "FilterSheet: reading" << table << "failed:" << error;
        });
}

// Works on its own copy, so the caller's list is unchanged until the result is stored. From {a,
// b}, toggling b gives {a} and toggling c gives {a, b, c}.
QStringList toggledId(QStringList list, const QString &value)
{
    if (!list.removeOne(value))
        list.append(value);
    return list;
}
} // namespace

FilterSingleChoiceBody::FilterSingleChoiceBody(const QString &prefix, std::vector<Option> options,
                                               std::optional<QString> current,
                                               std::function<void(const std::optional<QString> &)> onPick,
                                               QWidget *parent)
    : QWidget(parent)
{
    auto *wrap = new VWrapLayout(this, sectionChipGap, sectionChipGap);
    for (Option &option : options) {
        auto *chip = new FilterChoiceChip(option.label, false, option.look, this);
        chip->setObjectName(prefix + option.value.value_or(QStringLiteral("all")));
        connect(chip, &QAbstractButton::clicked, this, [onPick, value = option.value] { onPick(value); });
        wrap->addWidget(chip);
        m_chips.push_back({option.value, chip});
    }
    setCurrent(current);
}

// An empty optional equals only another empty one, so no current value selects the chip without a
// value. A value that matches no option leaves every chip unselected.
void FilterSingleChoiceBody::setCurrent(const std::optional<QString> &current)
{
    for (auto &[value, chip] : m_chips)
        chip->setSelected(value == current);
}

// `presets` is kept by reference and must outlive this body. The clock is called already during
// construction, so it has to be callable from the start.
FilterDateBody::FilterDateBody(const FilterDatePresets &presets, Clock clock, DateRange range,
                               std::function<void(const DateRange &)> onChange, QWidget *parent)
    : QWidget(parent), m_offered(presets), m_clock(std::move(clock)), m_range(std::move(range)),
      m_onChange(std::move(onChange))
{
    auto *wrap = new VWrapLayout(this, sectionChipGap, sectionChipGap);
    const bool rtl = ResponsiveContext::isRtl(this);
    for (const FilterDatePresets::Preset &preset : m_offered.presets(rtl, m_clock())) {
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
    // Last, because setRange selects among the finished chips and gives the custom chip, made
    // without text, its label.
    setRange(m_range);
}

void FilterDateBody::setRange(const DateRange &range)
{
    m_range = range;
    // One reading of the clock serves both questions, so they cannot fall on different sides of
    // midnight.
    const DateTime now = m_clock();
    const bool custom = m_offered.isCustomActive(range, now);
    const QString matching = custom ? QString() : m_offered.matchingKey(range, now);
    for (auto &[key, chip] : m_presets)
        chip->setSelected(key == matching);
    m_custom->setSelected(custom);
    const bool rtl = ResponsiveContext::isRtl(this);
    m_custom->setLabel(custom ? FilterLabels::dateChip(range, rtl) : FilterLabels::custom(rtl));
}

// Reports the range without selecting the chip; that happens when setRange comes back with it.
// Labels are not used here, so the text direction passed is simply false. A key that is no longer
// offered reports nothing.
void FilterDateBody::choose(const QString &key)
{
    // The periods are worked out again at the tap, so a sheet left open overnight picks today.
    for (const FilterDatePresets::Preset &preset : m_offered.presets(false, m_clock())) {
        if (preset.key == key) {
            m_onChange(preset.range);
            return;
        }
    }
}

QCoro::Task<void> FilterDateBody::pickRange()
{
    // One picker at a time: further taps return here until the open one has answered.
    if (m_picking)
        co_return;
    m_picking = true;
    // The body can be deleted while the picker is open, for instance when its section closes, so
    // `self` is checked after the wait before a member is touched.
    QPointer<FilterDateBody> self(this);
    std::optional<VDateRangePicker::Range> initial;
    if (m_range.start() && m_range.end()) {
        initial = VDateRangePicker::Range{QDateTime::fromMSecsSinceEpoch(m_range.start()->toMSecs()).date(),
                                          QDateTime::fromMSecsSinceEpoch(m_range.end()->toMSecs()).date()};
    }
    const int year = QDateTime::fromMSecsSinceEpoch(m_clock().toMSecs()).date().year();
    auto picking = VDateRangePicker::pick(this, initial, QDate(year - 5, 1, 1), QDate(year + 1, 1, 1));
    const std::optional<VDateRangePicker::Range> picked = co_await picking;
    if (!self)
        co_return;
    // Cleared before the report and also after a cancelled pick; otherwise the custom chip would
    // not open the picker again.
    m_picking = false;
    if (picked)
        m_onChange(DateRange::forDays(picked->start, picked->end));
}

FilterPartyBody::FilterPartyBody(AppDatabase &db, Options options, QStringList ids, TextFilter name,
                                 std::function<void(const QStringList &)> onIds,
                                 std::function<void(const TextFilter &)> onName, QWidget *parent)
    : QWidget(parent), m_ids(ids)
{
    QVBoxLayout *layout = sectionColumn(this);
    m_name = new FilterTextCondition(
        name, [onName](TextFilter value) { onName(value); }, options.hint, this);
    m_name->setObjectName(options.name + QStringLiteral("NameCondition"));
    layout->addWidget(m_name);
    // A tap works from m_ids, which only setValue changes: with {1} held, tapping 2 reports {1, 2}
    // while m_ids stays {1}. The owner must answer with setValue, or a following tap on 3 would
    // report {1, 3} and lose 2.
    m_list = new FilterMultiPickList(
        {}, name, ids, [this, onIds](const QString &id) { onIds(toggledId(m_ids, id)); }, options.emptyText, this);
    m_list->setObjectName(options.name + QStringLiteral("PickList"));
    m_list->setMaxRows(options.maxRows);
    layout->addWidget(m_list);
    // The callback uses m_list through `this`. Members are destroyed before QWidget deletes its
    // children, so the watch ends while the list still exists.
    m_watch = watchPickItems(db, QStringLiteral("contacts"), options.roleTerm, false,
                             [this](const PickItems &items) { m_list->setItems(items); });
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the
// complete type to delete it.
FilterPartyBody::~FilterPartyBody() = default;

void FilterPartyBody::setValue(const QStringList &ids, const TextFilter &name)
{
    m_ids = ids;
    m_name->setValue(name);
    m_list->setQuery(name);
    m_list->setSelectedIds(ids);
}

// Unlike in FilterPartyBody, edits change m_value in place before they are reported, so a second
// edit builds on the first even if setValue has not come in between.
FilterProductBody::FilterProductBody(AppDatabase &db, Value value, std::function<void(const Value &)> onChange,
                                     QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_onChange(std::move(onChange))
{
    const bool rtl = ResponsiveContext::isRtl(this);
    QVBoxLayout *layout = sectionColumn(this);
    m_name = new FilterTextCondition(
        m_value.productName,
        [this](TextFilter name) {
            m_value.productName = std::move(name);
            report();
        },
        sectionWord(rtl, u"Product name…", u"اسم المادة…"), this);
    m_name->setObjectName(QStringLiteral("productNameCondition"));
    layout->addWidget(m_name);
    m_list = new FilterMultiPickList(
        {}, m_value.productName, m_value.productIds,
        [this](const QString &id) {
            m_value.productIds = toggledId(m_value.productIds, id);
            report();
        },
        sectionWord(rtl, u"No products", u"لا مواد"), this);
    m_list->setObjectName(QStringLiteral("productPickList"));
    layout->addWidget(m_list);
    // The rows are kept by name in m_products so that a later order can start from them without
    // another query. m_order is looked at on each delivery, since setProductOrder can only come
    // after this constructor.
    m_watches.push_back(watchPickItems(db, QStringLiteral("products"), {}, true, [this](const PickItems &items) {
        m_products = items;
        m_list->setItems(m_order ? m_order(m_products) : m_products);
    }));
    m_categories = addLookup(db, QStringLiteral("categories"), sectionWord(rtl, u"Category", u"التصنيف"),
                             sectionWord(rtl, u"No categories", u"لا تصنيفات"), &Value::categoryIds);
    m_brands = addLookup(db, QStringLiteral("brands"), sectionWord(rtl, u"Brand", u"العلامة التجارية"),
                         sectionWord(rtl, u"No brands", u"لا علامات"), &Value::brandIds);
    m_units = addLookup(db, QStringLiteral("units"), sectionWord(rtl, u"Unit", u"الوحدة"),
                        sectionWord(rtl, u"No units", u"لا وحدات"), &Value::unitIds);
}

FilterProductBody::~FilterProductBody() = default;

// The member pointer says which list of m_value this lookup edits: with "brands" and
// &Value::brandIds, the widget is named brandsLookup and a change replaces m_value.brandIds before
// the report.
FilterLookupMultiSelect *FilterProductBody::addLookup(AppDatabase &db, const QString &table, const QString &caption,
                                                      const QString &emptyText, QStringList Value::*list)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    auto *label = new FilterSectionLabel(caption, this);
    // Only the first caption is remembered; Place::afterPickList inserts in front of it.
    if (!m_lookupsStart)
        m_lookupsStart = label;
    layout->addWidget(label);
    auto *lookup = new FilterLookupMultiSelect(
        m_value.*list,
        [this, list](const QStringList &ids) {
            m_value.*list = ids;
            report();
        },
        emptyText, this);
    lookup->setObjectName(table + QStringLiteral("Lookup"));
    layout->addWidget(lookup);
    m_watches.push_back(
        watchPickItems(db, table, {}, false, [lookup](const PickItems &items) { lookup->setItems(items); }));
    return lookup;
}

// An empty order goes back to the order by name. Before the first rows arrive this just sets an
// empty list.
void FilterProductBody::setProductOrder(ProductOrder order)
{
    m_order = std::move(order);
    m_list->setItems(m_order ? m_order(m_products) : m_products);
}

// Takes `widget` over as a child. Inserting in front of a fixed neighbour keeps the order of
// calls: with afterName, A and then B give name, A, B, pick list.
void FilterProductBody::place(Place where, QWidget *widget)
{
    auto *layout = static_cast<QVBoxLayout *>(this->layout());
    widget->setParent(this);
    if (where == Place::end) {
        layout->addWidget(widget);
        return;
    }
    QWidget *before = where == Place::afterName ? static_cast<QWidget *>(m_list) : m_lookupsStart;
    layout->insertWidget(layout->indexOf(before), widget);
}

void FilterProductBody::report()
{
    if (m_onChange)
        m_onChange(m_value);
}

// m_value is replaced before the widgets, so an edit reported from here on starts from the new
// value.
void FilterProductBody::setValue(const Value &value)
{
    m_value = value;
    m_name->setValue(value.productName);
    m_list->setQuery(value.productName);
    m_list->setSelectedIds(value.productIds);
    m_categories->setSelectedIds(value.categoryIds);
    m_brands->setSelectedIds(value.brandIds);
    m_units->setSelectedIds(value.unitIds);
}
