#pragma once

#include "features/products/ui/grid/product_grid_column.h"

#include <QStringList>

#include <vector>

class Preferences;

// Which columns a bulk grid shows: an ordered set of keys, the required ones first. A stored key
// that names no column is carried (it shows nothing) until the next save drops it.
class ProductGridColumnChoice
{
public:
    // The entry grid keeps its choice under "qpe_visible_cols", the edit grid under "qpd_visible_cols".
    ProductGridColumnChoice(const std::vector<ProductGridColumn> &columns, QString preferenceKey);

    // The set both grids open with.
    static QStringList startSet();

    const std::vector<ProductGridColumn> &columns() const { return *m_columns; }
    const QString &preferenceKey() const { return m_key; }
    const QStringList &visible() const { return m_visible; }
    bool isVisible(QStringView key) const { return m_visible.contains(key); }

    // The stored choice, when it is a JSON list of texts: the required keys, then the stored
    // ones. Anything else (nothing stored, not JSON, not a list, a non-text in it) leaves the set
    // as it is. True when the set was replaced.
    bool load(const Preferences &preferences);
    // Writes the visible keys that name a column that is not required, in the set's order.
    void save(Preferences &preferences) const;
    // What the column dialog's Save does with its working copy: the required keys, then the copy.
    void choose(const QStringList &workingCopy);

    // The shown columns, in the table's order.
    std::vector<const ProductGridColumn *> shown() const;

private:
    void setRequiredThen(const QStringList &keys);

    const std::vector<ProductGridColumn> *m_columns;
    QString m_key;
    QStringList m_visible;
};
