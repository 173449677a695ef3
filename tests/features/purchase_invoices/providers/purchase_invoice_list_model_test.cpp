#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"

#include "core/db/app_database.h"
#include "features/purchase_invoices/purchase_invoice_rows.h"
#include "test_scope.h"
#include "wait_until.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

// The invoice list's paged model: its rows in the filter's order with their suppliers' names,
// what it follows live, and a read that fails.

namespace {

using namespace PurchaseInvoiceRows;

QString invoiceIdOf(int n)
{
    return u"pi-%1"_qs.arg(n, 5, 10, QChar(u'0'));
}

struct PurchaseInvoiceListModelTest : ::testing::Test
{
    TestScope scope;
    AppDatabase &db() { return scope.database(); }

    // n invoices, pi-00000 the oldest, each with a line of tea; every other from Al Noor, the
    // rest from a supplier no contact has, and the first without a supplier.
    void seed(int n)
    {
        await(db().run([n](SqlConnection &c) {
            c.transaction([&] {
                addPiProduct(c, {.id = u"p-tea"_qs, .name = u"Tea"_qs});
                addPiProduct(c, {.id = u"p-saffron"_qs, .name = u"Saffron"_qs});
                addPiContact(c, u"s-noor"_qs, u"Al Noor Trading"_qs);
                for (int i = 0; i < n; ++i) {
                    const std::optional<QString> supplier =
                        i == 0 ? std::nullopt : std::optional(i % 2 ? u"s-noor"_qs : u"s-gone"_qs);
                    addPiInvoice(c,
                                 {.id = invoiceIdOf(i),
                                  .number = u"PI-%1"_qs.arg(i),
                                  .supplierId = supplier,
                                  .total = double(i),
                                  .createdAt = 1'780'000'000 + i},
                                 {u"p-tea"_qs});
                }
            });
        }));
    }
    static bool ready(const PurchaseInvoiceListModel &model)
    {
        return model.status() == PurchaseInvoiceListModel::Status::rows;
    }
    static const PurchaseInvoice *invoiceAt(const PurchaseInvoiceListModel &model, int row)
    {
        waitUntil([&] { return model.invoiceAt(row) != nullptr; });
        return model.invoiceAt(row);
    }
};

TEST_F(PurchaseInvoiceListModelTest, RowsComeInTheFiltersOrderWithTheirSuppliersNames)
{
    const int total = PurchaseInvoiceListModel::pageSize + 5;
    seed(total);
    PurchaseInvoiceListModel model(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return ready(model); }));
    ASSERT_EQ(model.rowCount(), total);
    // Newest first.
    EXPECT_EQ(model.invoiceAt(0)->id, invoiceIdOf(total - 1));
    EXPECT_EQ(model.data(model.index(0), PurchaseInvoiceListModel::IdRole).toString(), invoiceIdOf(total - 1));
    EXPECT_EQ(model.data(model.index(0)).toString(), u"PI-%1"_qs.arg(total - 1));
    // The next page is read as it is asked for, names and all; an invoice without a supplier,
    // or with one no contact has, has no name.
    ASSERT_TRUE(invoiceAt(model, total - 1));
    EXPECT_EQ(model.invoiceAt(total - 1)->id, invoiceIdOf(0));
    EXPECT_EQ(model.supplierNameAt(total - 1), std::nullopt);
    EXPECT_EQ(model.supplierNameAt(total - 2), u"Al Noor Trading"_qs);
    EXPECT_EQ(model.supplierNameAt(total - 3), std::nullopt);

    model.setFilter(PurchaseInvoicesFilterState::empty().copyWith({.sort = AmountSort::asc}));
    ASSERT_TRUE(waitUntil([&] { return model.invoiceAt(0) && model.invoiceAt(0)->id == invoiceIdOf(0); }));

    // A product condition: no invoice yet, then one as its line is written.
    model.setFilter(PurchaseInvoicesFilterState::empty().copyWith({.productName = TextFilter({}, u"saffron"_qs)}));
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 0; }));
    await(db().run([](SqlConnection &c) { addPiLine(c, invoiceIdOf(7), u"l-saffron"_qs, u"p-saffron"_qs); }));
    ASSERT_TRUE(waitUntil([&] { return model.rowCount() == 1; }));
    EXPECT_EQ(invoiceAt(model, 0)->id, invoiceIdOf(7));

    // A supplier renamed shows on its rows, which stay in place meanwhile.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    await(db().rawExecute(u"UPDATE contacts SET name = ? WHERE id = ?"_qs, {u"Noor & Sons"_qs, u"s-noor"_qs},
                          {u"contacts"_qs}));
    ASSERT_TRUE(waitUntil([&] { return model.supplierNameAt(0) == u"Noor & Sons"_qs; }));
    EXPECT_EQ(resets.count(), 0);
}

TEST_F(PurchaseInvoiceListModelTest, AReadThatFailsIsTheErrorStatusNotAnEmptyList)
{
    seed(2);
    PurchaseInvoiceListModel model(scope.appScope());
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 2; }));
    await(db().rawExecute(u"ALTER TABLE purchase_invoice_items RENAME TO purchase_invoice_items_gone"_qs));
    model.setFilter(PurchaseInvoicesFilterState::empty().copyWith({.productIds = QStringList{u"p-tea"_qs}}));
    ASSERT_TRUE(waitUntil([&] { return model.status() == PurchaseInvoiceListModel::Status::error; }));
    EXPECT_FALSE(model.error().isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.invoiceAt(0), nullptr);

    // Reading again once the table is back gives the rows.
    await(db().rawExecute(u"ALTER TABLE purchase_invoice_items_gone RENAME TO purchase_invoice_items"_qs));
    model.reload();
    ASSERT_TRUE(waitUntil([&] { return ready(model) && model.rowCount() == 2; }));
}

} // namespace
