#pragma once

#include "features/returns/data/return_kind.h"
#include "products_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

// The products a return line can be made of, searched by name or code as the user types. The
// sales copy prices them at their selling price and shows the stock on hand (in red when none is
// left, though such a product can still be chosen); the purchase copy prices them at cost.
class ReturnProductPickerSheet : public VPickerFrame
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 64;

    // Opens the sheet over the window of `context` with the products in the order given;
    // completes with the chosen one, or none when the sheet was closed otherwise.
    static QCoro::Task<std::optional<Product>> pick(QWidget *context, std::vector<Product> products, ReturnKind kind);

    ReturnProductPickerSheet(std::vector<Product> products, ReturnKind kind, QWidget *parent = nullptr);

    // The search keeps a product whose name, or code when it has one, holds the text in any case;
    // an empty text keeps every product. The text is not trimmed.
    static bool matches(const Product &product, const QString &search);
    // The price the copy of `kind` shows and starts a line at.
    static double priceOf(const Product &product, ReturnKind kind);
    // "12 In Stock": the quantity on hand without decimals.
    static QString stockText(const Product &product, bool english);
    // The line under the name: the code (nothing without one), " - " and the price.
    static QString detailText(const Product &product, ReturnKind kind);

    ReturnKind kind() const { return m_kind; }
    // The product listed at `row` now.
    const Product &productAt(int row) const;
    const std::optional<Product> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    void filter(const QString &search);

    std::vector<Product> m_products;
    ReturnKind m_kind;
    std::vector<std::size_t> m_shown;
    std::optional<Product> m_chosen;
};
