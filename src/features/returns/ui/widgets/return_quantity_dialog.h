#pragma once

#include "features/returns/data/return_kind.h"
#include "features/returns/providers/return_item_input.h"
#include "products_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class VTextController;
class VTextField;

// The quantity and unit price of a line about to be added, asked in a dialog titled with the
// product's name: quantity 1 and the product's price (selling price in the sales copy, cost in
// the purchase copy) to start with. "Add" closes it with the line only when both read as
// numbers above 0; until then it stays open without a word.
class ReturnQuantityDialog : public QWidget
{
    Q_OBJECT

public:
    // Asks over the window of `context`; completes with the line, or none when cancelled.
    static QCoro::Task<std::optional<ReturnItemInput>> ask(QWidget *context, Product product, ReturnKind kind);

    ReturnQuantityDialog(Product product, ReturnKind kind, QWidget *parent = nullptr);

    // A typed number: digits with "." as the decimal sign; anything else (a comma, letters, an
    // endless value) reads as 0.
    static double numberFrom(const QString &text);
    // The line the texts make, or none unless both are above 0. The sales copy's tax is the
    // product's tax for each unit times the quantity; the purchase copy's is 0.
    static std::optional<ReturnItemInput> lineFor(const Product &product, ReturnKind kind, const QString &quantity,
                                                  const QString &price);

    VTextField *quantityField() const { return m_quantityField; }
    VTextField *priceField() const { return m_priceField; }
    // The line the fields make now.
    std::optional<ReturnItemInput> line() const;

private:
    Product m_product;
    ReturnKind m_kind;
    VTextController *m_quantity;
    VTextController *m_price;
    VTextField *m_quantityField;
    VTextField *m_priceField;
};
