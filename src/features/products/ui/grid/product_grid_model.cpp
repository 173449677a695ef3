/*
 * Serves the grid's rows to the view and takes its edits. Reads go through data(), which finds the
 * column, fetches the row with valuesAt() and answers by role; edits go through setData() to
 * setValue(), which cleans the value, stores it and then announces the row. One extra column
 * always follows the shown ones, and columnAt() marks it by returning null. The names shown for
 * categories, brands and units come from lookup tables that setReferences() builds for the current
 * language, so they must be rebuilt when the language changes.
 */
#include "features/products/ui/grid/product_grid_model.h"

#include "core/db/app_database.h"
#include "features/units/data/unit_l10n.h"
#include "shared/extensions/context_helpers.h"

#include <QGuiApplication>

namespace {
// Shown for an id that is not set and also for one that is not among the loaded rows.
const QString noneText = QStringLiteral("—");

// The Arabic name is used only in a right-to-left layout and when it holds more than spaces;
// otherwise the plain name stands in.
template <class Row> QString nameOf(const Row &row, bool rtl)
{
    return rtl && row.nameAr && !row.nameAr->trimmed().isEmpty() ? *row.nameAr : row.name;
}
} // namespace

// The model keeps pointers to the caller's vector and to its elements, so that vector must outlive
// the model and must not grow or be reordered. All columns are shown to begin with.
ProductGridModel::ProductGridModel(const std::vector<ProductGridColumn> &columns, QObject *parent)
    : QAbstractTableModel(parent), m_columns(&columns)
{
    for (const ProductGridColumn &column : columns)
        m_shown.push_back(&column);
}

void ProductGridModel::setLocaleContext(QWidget *context)
{
    m_context = context;
    // Passes the model's own lists through and gets them back, since the parameters are taken by
    // value. The point is to rebuild the names in the new context's language and repaint.
    setReferences(std::move(m_categories), std::move(m_brands), std::move(m_units));
}

bool ProductGridModel::isRtl() const
{
    // Before a context is set, the application's own layout direction decides.
    return m_context ? ResponsiveContext::isRtl(m_context) : QGuiApplication::isRightToLeft();
}

QString ProductGridModel::localized(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(m_context, english, arabic);
}

void ProductGridModel::setShownColumns(std::vector<const ProductGridColumn *> shown)
{
    // The number and order of columns may both change, so a full reset is announced; indexes held
    // from before are invalid afterwards.
    beginResetModel();
    m_shown = std::move(shown);
    endResetModel();
}

// With five shown columns, 0 to 4 give a column and 5, the extra cell, gives null. Callers must
// check for that before using the result.
const ProductGridColumn *ProductGridModel::columnAt(int column) const
{
    return column >= 0 && column < int(m_shown.size()) ? m_shown[std::size_t(column)] : nullptr;
}

int ProductGridModel::columnOf(QStringView key) const
{
    for (std::size_t i = 0; i < m_shown.size(); ++i)
        if (m_shown[i]->key == key)
            return int(i);
    return -1;
}

// A hidden column gives an invalid index, as does a row out of range, which the base class's
// index() refuses.
QModelIndex ProductGridModel::indexOf(int row, QStringView key) const
{
    const int column = columnOf(key);
    return column < 0 ? QModelIndex() : index(row, column);
}

void ProductGridModel::setReferences(std::vector<Category> categories, std::vector<Brand> brands,
                                     std::vector<Unit> units)
{
    m_categories = std::move(categories);
    m_brands = std::move(brands);
    m_units = std::move(units);
    const bool rtl = isRtl();
    m_categoryText.clear();
    for (const Category &c : m_categories)
        m_categoryText.insert(c.id, nameOf(c, rtl));
    m_brandText.clear();
    for (const Brand &b : m_brands)
        m_brandText.insert(b.id, nameOf(b, rtl));
    m_unitText.clear();
    for (const Unit &u : m_units)
        m_unitText.insert(u.id, UnitL10n::localizedName(u, rtl));
    // Names may have changed in any row, so the whole table is announced; without rows there is no
    // valid index to announce.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

// Brands and units are limited to active rows while categories are not. A product that still has
// an inactive brand therefore keeps its id but shows "—".
QCoro::Task<ProductGridModel::References> ProductGridModel::readReferences(AppDatabase &db)
{
    auto reading = db.run([](SqlConnection &c) {
        const QString byName = QStringLiteral("name");
        return References{c.select<CategoriesTable>({}, {}, byName),
                          c.select<BrandsTable>(QStringLiteral("active = 1"), {}, byName),
                          c.select<UnitsTable>(QStringLiteral("active = 1"), {}, byName)};
    });
    co_return co_await reading;
}

// Keeps the order of the loaded lists; a key that is not one of the three gives an empty list.
std::vector<ProductGridModel::Option> ProductGridModel::options(QStringView key) const
{
    std::vector<Option> options;
    auto add = [&](const auto &rows, const QHash<QString, QString> &texts) {
        options.reserve(rows.size());
        for (const auto &row : rows)
            options.push_back({row.id, texts.value(row.id)});
    };
    if (key == u"category")
        add(m_categories, m_categoryText);
    else if (key == u"brand")
        add(m_brands, m_brandText);
    else if (key == u"unit")
        add(m_units, m_unitText);
    return options;
}

QString ProductGridModel::optionText(QStringView key, const std::optional<QString> &id) const
{
    if (!id)
        return noneText;
    const QHash<QString, QString> *texts = key == u"category" ? &m_categoryText
                                           : key == u"brand"  ? &m_brandText
                                           : key == u"unit"   ? &m_unitText
                                                              : nullptr;
    if (!texts)
        return noneText;
    const auto found = texts->constFind(*id);
    return found == texts->constEnd() ? noneText : *found;
}

QString ProductGridModel::dateText(const std::optional<QDate> &day) const
{
    return day ? day->toString(u"yyyy-MM-dd"_qs) : localized(u"No Expiry"_qs, u"بدون تاريخ انتهاء"_qs);
}

// Returns true when the value is accepted, even if it was there already, and false for a bad row,
// an unknown or read-only column, or a key with no field behind it. An unchanged value returns
// before any signal, so closing an editor after its text was committed does not count as another
// edit.
bool ProductGridModel::setValue(int row, QStringView key, const QVariant &value)
{
    if (row < 0 || row >= rowCount())
        return false;
    // Looked up among all columns and not just the shown ones, so a hidden column can be set too.
    const ProductGridColumn *column = ProductGridColumns::find(*m_columns, key);
    if (!column || column->cell == ProductGridCell::readOnly)
        return false;
    ProductGridValues &values = mutableValuesAt(row);
    if (QString *text = values.text(key)) {
        // Runs the cell's filter here as well, so values that did not come through an editor obey
        // the same rules.
        const QString filtered = ProductGridCells::filter(column->cell, value.toString());
        if (*text == filtered)
            return true;
        *text = filtered;
    } else if (std::optional<QString> *choice = values.choice(key)) {
        std::optional<QString> id;
        // An invalid, null or empty value clears the choice; this is how picking "—" arrives.
        if (value.isValid() && !value.isNull() && !value.toString().isEmpty())
            id = value.toString();
        if (*choice == id)
            return true;
        *choice = id;
    } else if (key == u"expiryDate") {
        // Stays empty when the value is no valid date, so such a value clears the field.
        std::optional<QDate> day;
        if (value.isValid() && value.toDate().isValid())
            day = value.toDate();
        if (values.expiryDate == day)
            return true;
        values.expiryDate = day;
    } else {
        return false;
    }
    // Runs before the announcement, so that what it updates is in place when the view reads the
    // row again.
    rowEdited(row);
    announceRow(row);
    emit rowValuesChanged(row);
    return true;
}

// As answered here each row is plain, which means no tint, start bar or edit icon in the delegate.
ProductGridModel::RowState ProductGridModel::rowState(int) const
{
    return RowState::plain;
}

// No value means DeltaRole is invalid and the delegate leaves out the badge.
std::optional<double> ProductGridModel::quantityDelta(int) const
{
    return std::nullopt;
}

// While this is false, the delete icon is drawn faded and pressing it removes nothing.
bool ProductGridModel::canRemoveRows() const
{
    return false;
}

QString ProductGridModel::extraToolTip(int) const
{
    return {};
}

QString ProductGridModel::rowToolTip(int) const
{
    return {};
}

void ProductGridModel::rowEdited(int) {}

// Announces the full width, extra cell included, because one edit can change the row's tint, its
// badge and its icon and not just the edited cell.
void ProductGridModel::announceRow(int row)
{
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int ProductGridModel::columnCount(const QModelIndex &parent) const
{
    // The + 1 is the extra cell, present even when no column is shown. A valid parent has no
    // columns, as the table is flat.
    return parent.isValid() ? 0 : int(m_shown.size()) + 1;
}

QVariant ProductGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const int row = index.row();
    // Answered before the column is looked up, so the extra cell gets the same row tint as the
    // others.
    if (role == RowStateRole)
        return int(rowState(row));
    const ProductGridColumn *column = columnAt(index.column());
    if (!column) {
        switch (role) {
        case KeyRole:
            return QString();
        case CellRole:
            // The mark by which the delegate tells the extra cell from a column's cell.
            return -1;
        case Qt::ToolTipRole: {
            const QString tip = extraToolTip(row);
            return tip.isEmpty() ? QVariant() : QVariant(tip);
        }
        case ActionEnabledRole:
            return extraCell() == ExtraCell::remove && canRemoveRows();
        default:
            return {};
        }
    }
    const ProductGridValues &values = valuesAt(row);
    const QString &key = column->key;
    switch (role) {
    case KeyRole:
        return key;
    case CellRole:
        return int(column->cell);
    case HintRole:
        return column->hint(m_context);
    case Qt::ToolTipRole: {
        const QString tip = rowToolTip(row);
        return tip.isEmpty() ? QVariant() : QVariant(tip);
    }
    case DeltaRole: {
        if (key != u"quantity")
            return {};
        const std::optional<double> delta = quantityDelta(row);
        return delta ? QVariant(*delta) : QVariant();
    }
    case Qt::TextAlignmentRole:
        if (column->isNumber())
            return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeading | Qt::AlignVCenter));
    case Qt::DisplayRole:
    case Qt::EditRole:
        break;
    default:
        return {};
    }
    // A read-only column shows the product's name whatever its key is, in Arabic under the same
    // conditions as nameOf().
    if (column->cell == ProductGridCell::readOnly)
        return isRtl() && !values.nameAr.trimmed().isEmpty() ? values.nameAr : values.name;
    if (const QString *text = values.text(key))
        return *text;
    if (const std::optional<QString> *choice = values.choice(key)) {
        // Display gives the name and edit gives the stored id. The delegate takes an invalid edit
        // value to mean that nothing is chosen, so an unset id must not be returned as an empty
        // string.
        if (role == Qt::DisplayRole)
            return optionText(key, *choice);
        return *choice ? QVariant(**choice) : QVariant();
    }
    if (key == u"expiryDate") {
        if (role == Qt::DisplayRole)
            return dateText(values.expiryDate);
        return values.expiryDate ? QVariant(*values.expiryDate) : QVariant();
    }
    return {};
}

bool ProductGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid())
        return false;
    // The extra cell has no column, so writing to it is refused.
    const ProductGridColumn *column = columnAt(index.column());
    return column && setValue(index.row(), column->key, value);
}

Qt::ItemFlags ProductGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const ProductGridColumn *column = columnAt(index.column());
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The extra cell and read-only cells can be selected but not opened for editing.
    if (column && column->cell != ProductGridCell::readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant ProductGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    // Rows are numbered from 1 for the reader while the model counts from 0.
    if (orientation == Qt::Vertical)
        return QString::number(section + 1);
    const ProductGridColumn *column = columnAt(section);
    // The extra column's header stays blank.
    return column ? column->label(m_context) : QString();
}
