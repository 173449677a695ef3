/*
 * Keeps the set of visible columns and moves it to and from the preferences as a JSON list of
 * keys. load and choose both pass through setRequiredThen, which puts the required columns first
 * and drops duplicates. The order of the set does not decide the display: shown walks the column
 * table and asks the set about membership alone.
 */
#include "features/products/ui/grid/product_grid_column_choice.h"

#include "core/storage/preferences.h"
#include "core/utils/bounded_json.h"

// The address of the columns is kept, not a copy, so the vector must outlive this object.
ProductGridColumnChoice::ProductGridColumnChoice(const std::vector<ProductGridColumn> &columns, QString preferenceKey)
    : m_columns(&columns), m_key(std::move(preferenceKey)), m_visible(startSet())
{
}

QStringList ProductGridColumnChoice::startSet()
{
    return {u"name"_qs, u"code"_qs, u"sellingPrice"_qs, u"purchasePrice"_qs, u"quantity"_qs, u"category"_qs};
}

bool ProductGridColumnChoice::load(const Preferences &preferences)
{
    const std::optional<QString> stored = preferences.string(m_key);
    if (!stored)
        return false;
    const QByteArray utf8 = stored->toUtf8();
    const std::optional<nlohmann::ordered_json> json = parseBoundedJson(std::string_view(utf8.data(), utf8.size()));
    if (!json || !json->is_array())
        return false;
    // Keys are collected aside, so a bad item halfway through leaves the current set untouched.
    QStringList keys;
    for (const auto &item : *json) {
        if (!item.is_string())
            return false;
        keys << QString::fromStdString(item.get<std::string>());
    }
    setRequiredThen(keys);
    return true;
}

void ProductGridColumnChoice::save(Preferences &preferences) const
{
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (const QString &key : m_visible) {
        const ProductGridColumn *column = ProductGridColumns::find(*m_columns, key);
        // Required keys need no storing, since load puts them back.
        if (column && !column->required)
            keys.push_back(key.toStdString());
    }
    preferences.setString(m_key, QString::fromStdString(keys.dump()));
}

void ProductGridColumnChoice::choose(const QStringList &workingCopy)
{
    setRequiredThen(workingCopy);
}

std::vector<const ProductGridColumn *> ProductGridColumnChoice::shown() const
{
    std::vector<const ProductGridColumn *> shown;
    for (const ProductGridColumn &column : *m_columns)
        if (m_visible.contains(column.key))
            shown.push_back(&column);
    return shown;
}

void ProductGridColumnChoice::setRequiredThen(const QStringList &keys)
{
    QStringList visible;
    for (const ProductGridColumn &column : *m_columns)
        if (column.required)
            visible << column.key;
    // With name and sellingPrice required, the keys code, name, code give name, sellingPrice,
    // code.
    for (const QString &key : keys)
        if (!visible.contains(key))
            visible << key;
    m_visible = visible;
}
