/*
 * Edits the product part of the filter by setting extra controls into the places of a shared
 * product body. Edits travel in a circle: a control's callback makes a changed copy of m_state and
 * hands it to the owner through patch(), and the owner brings the accepted state back through
 * setState(), which updates the controls. Usage counts are read in the background after
 * construction and matter just for the order of the pick list. The six range fields are shared
 * between commitRanges(), which reads them, and followFields(), which rewrites them.
 */
#include "features/purchase_invoices/ui/widgets/purchase_invoice_product_body.h"

#include "core/db/app_database.h"
#include "features/orders/data/order_text.h"
#include "features/purchase_invoices/data/purchase_invoices_filter_query.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/filter_enum.h"
#include "shared/filters/ui/filter_labels.h"
#include "shared/filters/ui/filter_range_body.h"
#include "shared/filters/ui/filter_section_bodies.h"
#include "shared/filters/ui/filter_section_label.h"
#include "shared/filters/ui/filter_ternary_toggle.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text_controller.h"

#include <QDebug>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString piProductWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}

// Finds a key's position in the names table and casts it, so the table must follow the
// enumerators, counted from 0. A null or unknown key gives the enumerator with value 0.
template <class E> E piProductEnumNamed(const std::optional<QString> &name)
{
    const auto &names = FilterEnumNames<E>::names;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (name && *name == QLatin1String(names[i]))
            return E(i);
    }
    return E{};
}

// The way back from piProductEnumNamed(). The result is an optional because the choice body takes
// optional keys, but it is never null here.
template <class E> std::optional<QString> piProductEnumName(E value)
{
    return QString::fromLatin1(FilterEnum::name(value));
}

// A bound as the field shows it: 5 as "5.0", none as nothing.
QString piProductBoundText(const std::optional<double> &bound)
{
    return bound ? OrderText::plainReal(*bound) : QString();
}

FilterChoiceChip::Look piProductStockLook(const QColor &color, VIconData icon)
{
    FilterChoiceChip::Look look;
    look.accent = color;
    look.icon = icon;
    look.iconColor = color;
    return look;
}
} // namespace

PurchaseInvoiceProductBody::PurchaseInvoiceProductBody(AppDatabase &db, PurchaseInvoicesFilterState state,
                                                       Update update, QWidget *parent)
    : QWidget(parent), m_state(std::move(state)), m_update(std::move(update))
{
    const bool rtl = ResponsiveContext::isRtl(parent ? parent : this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Read from the member: the state parameter has already been moved from and may no longer hold
    // the values.
    const PurchaseInvoicesFilterState &s = m_state;
    // The shared body reports its five values together, so all five are replaced in a single copy.
    // The price, quantity, stock and flag fields keep what m_state holds.
    m_base = new FilterProductBody(
        db, {s.productIds(), s.productName(), s.categoryIds(), s.brandIds(), s.unitIds()},
        [this](const FilterProductBody::Value &v) {
            patch(m_state.copyWith({.productIds = v.productIds,
                                    .productName = v.productName,
                                    .categoryIds = v.categoryIds,
                                    .brandIds = v.brandIds,
                                    .unitIds = v.unitIds}));
        },
        this);
    m_base->setObjectName(QStringLiteral("productSection"));
    column->addWidget(m_base);

    m_sort = new FilterSingleChoiceBody(
        QStringLiteral("pickSortChip_"),
        {{piProductEnumName(ProductPickSort::name), piProductWord(rtl, u"Name", u"الاسم")},
         {piProductEnumName(ProductPickSort::mostUsed), piProductWord(rtl, u"Most used", u"الأكثر استخداماً")},
         {piProductEnumName(ProductPickSort::leastUsed), piProductWord(rtl, u"Least used", u"الأقل استخداماً")}},
        piProductEnumName(s.productPickSort()),
        [this](const std::optional<QString> &value) {
            patch(m_state.copyWith({.productPickSort = piProductEnumNamed<ProductPickSort>(value)}));
        },
        this);
    m_sort->setObjectName(QStringLiteral("productPickSort"));
    m_base->place(FilterProductBody::Place::afterName, m_sort);

    // Minimum then maximum for selling price, purchase price and quantity. commitRanges(),
    // followFields() and field() depend on the same order, so a change here must be made there as
    // well.
    const std::optional<double> bounds[6] = {s.productSellingPrice().min(),  s.productSellingPrice().max(),
                                             s.productPurchasePrice().min(), s.productPurchasePrice().max(),
                                             s.productQuantityRange().min(), s.productQuantityRange().max()};
    for (int i = 0; i < 6; ++i)
        m_fields[i] = new VTextController(piProductBoundText(bounds[i]), this);
    const struct
    {
        const char *name;
        const char16_t *en;
        const char16_t *ar;
    } ranges[3] = {{"sellRange", u"Selling price range", u"نطاق سعر البيع"},
                   {"buyRange", u"Purchase price range", u"نطاق سعر الشراء"},
                   {"qtyRange", u"Quantity range", u"نطاق الكمية"}};
    // Range i uses fields 2i and 2i + 1: the purchase price, i = 1, gets fields 2 and 3. One
    // callback serves all three ranges, because commitRanges() reads the six fields together.
    for (int i = 0; i < 3; ++i) {
        m_base->place(FilterProductBody::Place::afterPickList,
                      new FilterSectionLabel(piProductWord(rtl, ranges[i].en, ranges[i].ar), this));
        auto *range = new FilterRangeBody(
            m_fields[2 * i], m_fields[2 * i + 1], [this] { commitRanges(); }, this);
        range->setObjectName(QString::fromLatin1(ranges[i].name));
        m_base->place(FilterProductBody::Place::afterPickList, range);
    }

    m_base->place(FilterProductBody::Place::afterPickList,
                  new FilterSectionLabel(piProductWord(rtl, u"Stock status", u"حالة المخزون"), this));
    // "Any" is a value of the flag itself, so choosing All sends StockFlag::any like any other
    // choice and needs no separate way to clear the field.
    m_stock = new FilterSingleChoiceBody(
        QStringLiteral("stockChip_"),
        {{piProductEnumName(StockFlag::any), FilterLabels::all(rtl)},
         {piProductEnumName(StockFlag::low), piProductWord(rtl, u"Low", u"منخفض"),
          piProductStockLook(QColor::fromRgb(0xFFE53935), VIcons::arrowDown)},
         {piProductEnumName(StockFlag::high), piProductWord(rtl, u"High", u"عالي"),
          piProductStockLook(QColor::fromRgb(0xFF43A047), VIcons::arrowUp)}},
        piProductEnumName(s.stockFlag()),
        [this](const std::optional<QString> &value) {
            patch(m_state.copyWith({.stockFlag = piProductEnumNamed<StockFlag>(value)}));
        },
        this);
    m_stock->setObjectName(QStringLiteral("stockFlag"));
    m_base->place(FilterProductBody::Place::afterPickList, m_stock);

    m_base->place(FilterProductBody::Place::end,
                  new FilterSectionLabel(piProductWord(rtl, u"Variants", u"متغيرات"), this));
    m_variants = new FilterTernaryToggle(
        s.hasVariantsFlag(), [this](TernaryFlag flag) { patch(m_state.copyWith({.hasVariantsFlag = flag})); },
        piProductWord(rtl, u"Yes", u"لها"), piProductWord(rtl, u"No", u"بدون"), this);
    m_variants->setObjectName(QStringLiteral("variantsFlag"));
    m_base->place(FilterProductBody::Place::end, m_variants);
    m_base->place(FilterProductBody::Place::end,
                  new FilterSectionLabel(piProductWord(rtl, u"Expiry date", u"تاريخ الصلاحية"), this));
    m_expiry = new FilterTernaryToggle(
        s.hasExpiryFlag(), [this](TernaryFlag flag) { patch(m_state.copyWith({.hasExpiryFlag = flag})); },
        piProductWord(rtl, u"Yes", u"لها"), piProductWord(rtl, u"No", u"بدون"), this);
    m_expiry->setObjectName(QStringLiteral("expiryFlag"));
    m_base->place(FilterProductBody::Place::end, m_expiry);

    // The order is installed before the counts are asked for, so the list can be sorted by name at
    // once. The task is dropped on purpose: a QCoro task starts when called and runs on without
    // its handle, and readUsage() handles its own failures.
    reorder();
    (void)readUsage(db);
}

// Called again when the counts arrive or the pick sort changes. The function set is the same each
// time, as it captures this and looks up both values when it runs; setting it anew is how the
// change is passed to the shared body.
void PurchaseInvoiceProductBody::reorder()
{
    // The order reads the pick sort and the counts as they stand at each new product list.
    m_base->setProductOrder([this](std::vector<FilterPickItem> items) {
        return sorted(std::move(items), m_state.productPickSort(), m_counts);
    });
}

PurchaseInvoiceProductBody::~PurchaseInvoiceProductBody() = default;

QCoro::Task<void> PurchaseInvoiceProductBody::readUsage(AppDatabase &db)
{
    // The section may be closed and this widget destroyed during the wait. The QPointer then turns
    // null, and it must be checked after the co_await before a member is touched.
    QPointer<PurchaseInvoiceProductBody> self(this);
    // Once per opening of the section; until the counts arrive every product counts 0.
    UsageCounts counts;
    try {
        auto reading = PurchaseInvoicesFilterQuery::fetchProductUsageCounts(db);
        counts = co_await reading;
    } catch (const std::exception &error) {
        // The list keeps its order as if no product had been bought.
        qWarning().noquote() << "PurchaseInvoiceProductBody: usage counts failed:" << error.what();
        co_return;
    }
    if (!self)
        co_return;
    // Stored before reorder(), since the order function reads m_counts and would otherwise sort by
    // the empty table.
    m_counts = std::move(counts);
    reorder();
}

// Leaves m_state alone: the edit takes effect here when the owner calls setState() with the new
// state. An owner that did not do so would lose this edit at the next one, which starts from
// m_state again. Without an update function the edit is dropped.
void PurchaseInvoiceProductBody::patch(const PurchaseInvoicesFilterState &next)
{
    if (m_update)
        m_update(next);
}

// Sends all three ranges whichever field was typed in. range(2), for instance, reads field 2 as
// the lowest and field 3 as the highest purchase price.
void PurchaseInvoiceProductBody::commitRanges()
{
    // Without this stop, followFields() could commit a half-written set. On a reset from 10 to 90,
    // emptying the first field would send "no minimum, maximum 90" back before the second field
    // was emptied.
    if (m_following)
        return;
    auto range = [this](int first) {
        return AmountRange(AmountRange::parseBound(m_fields[first]->text()),
                           AmountRange::parseBound(m_fields[first + 1]->text()));
    };
    patch(m_state.copyWith(
        {.productSellingPrice = range(0), .productPurchasePrice = range(2), .productQuantityRange = range(4)}));
}

void PurchaseInvoiceProductBody::followFields()
{
    const std::optional<double> bounds[6] = {
        m_state.productSellingPrice().min(),  m_state.productSellingPrice().max(),
        m_state.productPurchasePrice().min(), m_state.productPurchasePrice().max(),
        m_state.productQuantityRange().min(), m_state.productQuantityRange().max()};
    // Rewriting a field commits nothing: the copy already holds what the field is set to.
    m_following = true;
    for (int i = 0; i < 6; ++i) {
        // Compares numbers, not texts. If the user has typed "5" and the state holds 5, the field
        // is left alone instead of becoming "5.0" under the cursor. Two missing bounds also count
        // as equal.
        if (AmountRange::parseBound(m_fields[i]->text()) != bounds[i])
            m_fields[i]->setText(piProductBoundText(bounds[i]));
    }
    m_following = false;
}

void PurchaseInvoiceProductBody::setState(const PurchaseInvoicesFilterState &state)
{
    // Must be worked out before m_state is overwritten, as the two sorts would be equal
    // afterwards.
    const bool resort = state.productPickSort() != m_state.productPickSort();
    // Assigned before the controls are updated, because followFields() takes its bounds from
    // m_state and the order function takes its sort from there.
    m_state = state;
    m_base->setValue({state.productIds(), state.productName(), state.categoryIds(), state.brandIds(), state.unitIds()});
    m_sort->setCurrent(piProductEnumName(state.productPickSort()));
    m_stock->setCurrent(piProductEnumName(state.stockFlag()));
    m_variants->setValue(state.hasVariantsFlag());
    m_expiry->setValue(state.hasExpiryFlag());
    followFields();
    // Comes last and only for a changed sort, so other edits do not set the order again.
    if (resort)
        reorder();
}

// All three sorts are stable, so ties keep the order they came in. With counts A 3, B none and C
// 3, most used gives A, C, B and least used gives B, A, C. While the counts are still empty, both
// leave the list as it came.
std::vector<FilterPickItem> PurchaseInvoiceProductBody::sorted(std::vector<FilterPickItem> products,
                                                               ProductPickSort sort, const UsageCounts &counts)
{
    auto uses = [&counts](const FilterPickItem &item) { return counts.value(item.id, 0); };
    switch (sort) {
    case ProductPickSort::name:
        // Code unit by code unit: capitals before small letters, no locale rules.
        std::stable_sort(products.begin(), products.end(),
                         [](const FilterPickItem &a, const FilterPickItem &b) { return a.label < b.label; });
        break;
    case ProductPickSort::mostUsed:
        std::stable_sort(products.begin(), products.end(),
                         [&](const FilterPickItem &a, const FilterPickItem &b) { return uses(a) > uses(b); });
        break;
    case ProductPickSort::leastUsed:
        std::stable_sort(products.begin(), products.end(),
                         [&](const FilterPickItem &a, const FilterPickItem &b) { return uses(a) < uses(b); });
        break;
    }
    return products;
}

// The order of the parts matters, because a long summary keeps just the first ones: what is added
// early here is what the user still sees. Three categories, one brand and a quantity range give "3
// cat", "1 brand" and "qty".
QString PurchaseInvoiceProductBody::summary(const PurchaseInvoicesFilterState &s, bool rtl)
{
    QStringList parts;
    // The words passed in begin with a space, which separates them from the number. An empty list
    // adds no part.
    auto counted = [&](const QStringList &ids, const char16_t *en, const char16_t *ar) {
        if (!ids.isEmpty())
            parts << QString::number(ids.size()) + piProductWord(rtl, en, ar);
    };
    auto word = [&](bool when, const char16_t *en, const char16_t *ar) {
        if (when)
            parts << piProductWord(rtl, en, ar);
    };
    counted(s.productIds(), u" picked", u" مختار");
    if (s.productName().isActive())
        parts << FilterLabels::condition(s.productName(), rtl);
    word(s.productSellingPrice().isActive(), u"sell ✓", u"بيع ✓");
    word(s.productPurchasePrice().isActive(), u"buy ✓", u"شراء ✓");
    counted(s.categoryIds(), u" cat", u" تصنيف");
    counted(s.brandIds(), u" brand", u" علامة");
    counted(s.unitIds(), u" unit", u" وحدة");
    word(s.hasVariantsFlag() != TernaryFlag::any, u"var", u"متغيرات");
    word(s.hasExpiryFlag() != TernaryFlag::any, u"exp", u"صلاحية");
    // The flag holds one value, so at most one of the two stock words appears, and StockFlag::any
    // adds neither.
    word(s.stockFlag() == StockFlag::low, u"low stk", u"مخزون↓");
    word(s.stockFlag() == StockFlag::high, u"hi stk", u"مخزون↑");
    word(s.productQuantityRange().isActive(), u"qty", u"كمية");
    return FilterLabels::summaryOf(parts, rtl);
}
