#pragma once

#include "brands_table.h"
#include "categories_table.h"
#include "features/products/ui/grid/product_grid_column.h"
#include "features/products/ui/grid/product_grid_values.h"
#include "units_table.h"

#include <QAbstractTableModel>
#include <QCoroTask>
#include <QHash>
#include <QPointer>

#include <optional>
#include <vector>

class AppDatabase;

// The rows of a bulk grid as a table: one column per shown grid column, then one extra cell (the
// entry grid's delete button, the edit grid's modified mark). A change to one cell announces that
// row only, so a keystroke repaints one row and the counts, not the grid.
class ProductGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        // The grid column's key; empty on the extra cell.
        KeyRole = Qt::UserRole + 1,
        // The ProductGridCell of the column as an int; -1 on the extra cell.
        CellRole,
        // The column's hint, shown dimmed in an empty text cell.
        HintRole,
        // The RowState of the row as an int.
        RowStateRole,
        // The quantity change of the row (a double) on the quantity cell; invalid when none.
        DeltaRole,
        // On the extra cell: whether its action (removing the row) is offered.
        ActionEnabledRole,
    };
    enum class RowState {
        plain,
        modified,   // the edit grid: differs from the stored product
        incomplete, // the entry grid: holds an entry but cannot be saved as it is
    };
    enum class ExtraCell {
        remove,
        mark,
    };
    struct Option
    {
        QString id;
        QString text;
    };

    ProductGridModel(const std::vector<ProductGridColumn> &columns, QObject *parent = nullptr);

    // The widget whose language and direction the texts follow (the screen).
    void setLocaleContext(QWidget *context);
    QWidget *localeContext() const { return m_context; }
    bool isRtl() const;
    QString localized(const QString &english, const QString &arabic) const;

    const std::vector<ProductGridColumn> &allColumns() const { return *m_columns; }
    void setShownColumns(std::vector<const ProductGridColumn *> shown);
    const std::vector<const ProductGridColumn *> &shownColumns() const { return m_shown; }
    // The grid column of a model column; null on the extra cell.
    const ProductGridColumn *columnAt(int column) const;
    int extraColumn() const { return int(m_shown.size()); }
    // The model column of a key; -1 when that column is not shown.
    int columnOf(QStringView key) const;
    QModelIndex indexOf(int row, QStringView key) const;

    // The options of the choice cells: every category given, the brands and units given.
    void setReferences(std::vector<Category> categories, std::vector<Brand> brands, std::vector<Unit> units);
    // What both grids offer: every category, active or not, and the active brands and units,
    // by name, read in one job so the cells never show a mix of two reads. Failures reach the
    // caller.
    struct References
    {
        std::vector<Category> categories;
        std::vector<Brand> brands;
        std::vector<Unit> units;
    };
    static QCoro::Task<References> readReferences(AppDatabase &db);
    const std::vector<Category> &categories() const { return m_categories; }
    const std::vector<Brand> &brands() const { return m_brands; }
    const std::vector<Unit> &units() const { return m_units; }
    // The options of "category", "brand" or "unit", named for the current direction.
    std::vector<Option> options(QStringView key) const;
    // The name an id shows; "—" for none and for an id that is not among the options.
    QString optionText(QStringView key, const std::optional<QString> &id) const;
    // "2025-03-07", or "No Expiry" in the interface language.
    QString dateText(const std::optional<QDate> &day) const;

    // Sets one value of a row by key: a text (filtered as its cell filters input), an id or an
    // invalid QVariant for a choice, a QDate or an invalid QVariant for the date. Announces the
    // row and calls rowEdited; false for a key the row does not edit.
    bool setValue(int row, QStringView key, const QVariant &value);

    virtual const ProductGridValues &valuesAt(int row) const = 0;
    virtual RowState rowState(int row) const;
    virtual std::optional<double> quantityDelta(int row) const;
    virtual ExtraCell extraCell() const = 0;
    virtual bool canRemoveRows() const;
    // The tooltip of the extra cell of a row; empty for none.
    virtual QString extraToolTip(int row) const;
    // The tooltip of every other cell of a row (why an incomplete row cannot be saved); empty for none.
    virtual QString rowToolTip(int row) const;

    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

signals:
    // A row's values changed through setValue (a cell edit, a paste, a choice, a date).
    void rowValuesChanged(int row);

protected:
    virtual ProductGridValues &mutableValuesAt(int row) = 0;
    // Runs after a row's value changed, before rowValuesChanged; a subclass updates its counts.
    virtual void rowEdited(int row);
    // Announces every cell of a row (its tint and mark depend on all of them).
    void announceRow(int row);

private:
    const std::vector<ProductGridColumn> *m_columns;
    std::vector<const ProductGridColumn *> m_shown;
    QPointer<QWidget> m_context;
    std::vector<Category> m_categories;
    std::vector<Brand> m_brands;
    std::vector<Unit> m_units;
    QHash<QString, QString> m_categoryText;
    QHash<QString, QString> m_brandText;
    QHash<QString, QString> m_unitText;
};
