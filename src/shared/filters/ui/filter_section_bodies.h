#pragma once

#include "core/db/date_time.h"
#include "shared/filters/date_range.h"
#include "shared/filters/text_filter.h"
#include "shared/filters/ui/filter_choice_chip.h"
#include "shared/filters/ui/filter_pick_item.h"

#include <QCoroTask>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class AppDatabase;
class FilterDatePresets;
class FilterLookupMultiSelect;
class FilterMultiPickList;
class FilterTextCondition;
class QueryWatch;

// The bodies a filter sheet's sections are made of, each showing one part of the sheet's working
// copy and reporting every edit; the sheet puts the edit into its copy and sets the body again,
// so a body keeps no filter of its own. Every body works on values, never on a list's state.

// One chip per option, the chip of the current value selected; a tap reports the chip's value
// even when it is selected already, so it stays selected. A chip is named prefix + value
// ("all" for the option without one).
class FilterSingleChoiceBody : public QWidget
{
    Q_OBJECT

public:
    struct Option
    {
        std::optional<QString> value; // none for All
        QString label;
        FilterChoiceChip::Look look = {};
    };

    FilterSingleChoiceBody(const QString &prefix, std::vector<Option> options, std::optional<QString> current,
                           std::function<void(const std::optional<QString> &)> onPick, QWidget *parent = nullptr);

    void setCurrent(const std::optional<QString> &current);

private:
    std::vector<std::pair<std::optional<QString>, FilterChoiceChip *>> m_chips;
};

// A date section: a chip per offered period ("dateChip_" + key) and a last one for a custom
// range ("dateChip_custom") that opens the range picker. The periods are worked out from the
// clock at every change and at every tap.
class FilterDateBody : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<DateTime()>;

    FilterDateBody(const FilterDatePresets &presets, Clock clock, DateRange range,
                   std::function<void(const DateRange &)> onChange, QWidget *parent = nullptr);

    void setRange(const DateRange &range);

private:
    void choose(const QString &key);
    QCoro::Task<void> pickRange();

    const FilterDatePresets &m_offered;
    Clock m_clock;
    DateRange m_range;
    std::function<void(const DateRange &)> m_onChange;
    std::vector<std::pair<QString, FilterChoiceChip *>> m_presets;
    FilterChoiceChip *m_custom;
    bool m_picking = false;
};

// The contacts of one role as a section: a name condition ("<name>NameCondition") over a pick
// list of those contacts ("<name>PickList"), watched from the contacts table.
class FilterPartyBody : public QWidget
{
    Q_OBJECT

public:
    struct Options
    {
        QString name;      // "customer", "supplier"
        QString roleTerm;  // a fixed condition of the program's, such as "is_supplier = 1"
        QString hint;      // of the name field
        QString emptyText; // with no contact to show
        int maxRows = 8;   // rows of the pick list before the "more" line
    };

    FilterPartyBody(AppDatabase &db, Options options, QStringList ids, TextFilter name,
                    std::function<void(const QStringList &)> onIds, std::function<void(const TextFilter &)> onName,
                    QWidget *parent = nullptr);
    ~FilterPartyBody() override;

    void setValue(const QStringList &ids, const TextFilter &name);

private:
    FilterTextCondition *m_name;
    FilterMultiPickList *m_list;
    QStringList m_ids;
    std::unique_ptr<QueryWatch> m_watch;
};

// The product group as a section: a name condition ("productNameCondition") over a pick list of
// every product by name ("productPickList"), then the categories, brands and units as lookups
// ("categoriesLookup", "brandsLookup", "unitsLookup"), each watched from its table.
class FilterProductBody : public QWidget
{
    Q_OBJECT

public:
    struct Value
    {
        QStringList productIds;
        TextFilter productName;
        QStringList categoryIds;
        QStringList brandIds;
        QStringList unitIds;
    };

    FilterProductBody(AppDatabase &db, Value value, std::function<void(const Value &)> onChange,
                      QWidget *parent = nullptr);
    ~FilterProductBody() override;

    void setValue(const Value &value);

    // How the pick list orders the products, given them by name; by name unless a list says
    // otherwise. Set again, it orders the products held at once.
    using ProductOrder = std::function<std::vector<FilterPickItem>(std::vector<FilterPickItem>)>;
    void setProductOrder(ProductOrder order);
    // Where a list's own controls go: under the name field, between the pick list and the
    // lookups, or after the lookups; several in one place keep the order they were placed in.
    enum class Place { afterName, afterPickList, end };
    void place(Place where, QWidget *widget);

private:
    FilterLookupMultiSelect *addLookup(AppDatabase &db, const QString &table, const QString &caption,
                                       const QString &emptyText, QStringList Value::*list);
    void report();

    Value m_value;
    std::function<void(const Value &)> m_onChange;
    FilterTextCondition *m_name;
    FilterMultiPickList *m_list;
    FilterLookupMultiSelect *m_categories = nullptr;
    FilterLookupMultiSelect *m_brands = nullptr;
    FilterLookupMultiSelect *m_units = nullptr;
    QWidget *m_lookupsStart = nullptr;
    std::vector<FilterPickItem> m_products;
    ProductOrder m_order;
    std::vector<std::unique_ptr<QueryWatch>> m_watches;
};
