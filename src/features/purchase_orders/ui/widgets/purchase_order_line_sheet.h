#pragma once

#include "features/pos/providers/product_available_units.h"
#include "features/purchase_orders/data/purchase_order_records.h"
#include "product_variants_table.h"
#include "products_table.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QComboBox;
class QListView;
class QStackedWidget;
class QStandardItemModel;
class QueryWatch;
class VButton;
class VSearchBar;
class VText;
class VTextController;
class VTextField;

// The sheet that adds or edits one purchase line: the product searched by name, code or
// barcode (its variant chosen in a picker of its own), the unit when the product is bought in
// several, then quantity, purchase price, tax and discount as amounts of the whole line. It reads
// the catalogue only; the confirmed line goes back to the caller, who applies it.
class PurchaseOrderLineSheet : public QWidget
{
    Q_OBJECT

public:
    // Opens the sheet over the window of `context`, with a line to edit or a product already
    // chosen (never both); completes with the confirmed line, or none when it was dismissed.
    static QCoro::Task<std::optional<PurchaseOrderItemInput>> show(QWidget *context, AppScope &scope,
                                                                   std::optional<PurchaseOrderItemInput> existing = {},
                                                                   std::optional<Product> preselected = {});

    PurchaseOrderLineSheet(AppScope &scope, std::optional<PurchaseOrderItemInput> existing,
                           std::optional<Product> preselected, QWidget *parent = nullptr);
    ~PurchaseOrderLineSheet() override;

    // "x12" for a factor of 12, "x2.50" for 2.5.
    static QString factorText(double factor);

    const std::optional<Product> &product() const { return m_product; }
    const std::optional<ProductVariant> &variant() const { return m_variant; }
    const std::vector<UnitOption> &units() const { return m_units; }
    const std::optional<UnitOption> &chosenUnit() const { return m_unit; }
    bool isLoadingUnits() const { return m_loadingUnits; }
    // The products the search lists now.
    const std::vector<Product> &listed() const { return m_listed; }
    const std::optional<PurchaseOrderItemInput> &result() const { return m_result; }

    VSearchBar *searchBar() const { return m_search; }
    QListView *productList() const { return m_list; }
    QComboBox *unitChoice() const { return m_unitBox; }
    VTextField *quantityField() const { return m_quantityField; }
    VTextField *priceField() const { return m_priceField; }
    VTextField *taxField() const { return m_taxField; }
    VTextField *discountField() const { return m_discountField; }
    VButton *confirmButton() const { return m_confirm; }

    // Chooses the product as a tap on its row does: its variant first when it has variants.
    QCoro::Task<void> selectProduct(Product product);
    // Back to the search; the typed texts stay.
    void clearProduct();
    // Takes the line when the product is chosen and the figures read; else nothing happens.
    void confirm();

private:
    void watchProducts(const QString &search);
    void showProducts(const std::vector<Product> &rows);
    QCoro::Task<void> loadUnits(QString productId);
    QCoro::Task<void> restore(PurchaseOrderItemInput line);
    void showForm();
    void showUnits();
    QWidget *buildSearchPage();
    QWidget *buildFormPage();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    bool m_editing;
    std::optional<Product> m_product;
    std::optional<ProductVariant> m_variant;
    std::vector<UnitOption> m_units;
    std::optional<UnitOption> m_unit;
    bool m_loadingUnits = false;
    quint64 m_unitReads = 0;
    std::vector<Product> m_listed;
    std::optional<PurchaseOrderItemInput> m_result;
    std::unique_ptr<QueryWatch> m_watch;

    QStackedWidget *m_pages;
    VSearchBar *m_search = nullptr;
    QListView *m_list = nullptr;
    QStandardItemModel *m_rows = nullptr;
    VText *m_searchEmpty = nullptr;
    VText *m_productTitle = nullptr;
    VText *m_unitLabel = nullptr;
    QComboBox *m_unitBox = nullptr;
    VText *m_unitLoading = nullptr;
    VTextController *m_quantity;
    VTextController *m_price;
    VTextController *m_tax;
    VTextController *m_discount;
    VTextField *m_quantityField = nullptr;
    VTextField *m_priceField = nullptr;
    VTextField *m_taxField = nullptr;
    VTextField *m_discountField = nullptr;
    VButton *m_confirm = nullptr;
};
