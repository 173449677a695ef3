#pragma once

#include "products_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class AppScope;

// The product a contact's orders and purchases are narrowed to: every product by name, or
// those whose name or code holds the search text, at most the first 200; a tap chooses one.
class ContactProductPickerSheet : public VPickerFrame
{
    Q_OBJECT

public:
    static constexpr int rowHeight = 56;

    // Opens the sheet over the window of `context`; completes with the chosen product, or none
    // when the sheet was closed otherwise.
    static QCoro::Task<std::optional<Product>> pick(QWidget *context, AppScope &scope);

    ContactProductPickerSheet(AppScope &scope, QWidget *parent = nullptr);

    const Product &productAt(int row) const { return m_products.at(std::size_t(row)); }
    const std::optional<Product> &chosen() const { return m_chosen; }
    // The trimmed text the results were asked for last.
    const QString &searchText() const { return m_search; }
    // True once the results of the latest text have arrived (or failed).
    bool isSettled() const { return m_settled; }

protected:
    void choose(int row) override;

private:
    QCoro::Task<void> search(QString text);

    AppScope &m_scope;
    QString m_search;
    std::vector<Product> m_products;
    std::optional<Product> m_chosen;
    quint64 m_asked = 0;
    bool m_settled = false;
};
