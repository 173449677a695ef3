#pragma once

#include "product_variants_table.h"

#include "features/products/ui/widgets/outlined_card.h"

#include <functional>
#include <memory>
#include <optional>

class AppScope;
class QVBoxLayout;
class QueryWatch;

// The card of a product's variants, following the table as it changes: a tile per active
// variant in its order, a line when there are none, "Error: " and the text when the read fails.
// "Add Variant" and a tap on a tile ask the screen to open the variant sheet.
class VariantsSection : public OutlinedCard
{
    Q_OBJECT

public:
    using OpenSheet = std::function<void(std::optional<ProductVariant>)>;

    VariantsSection(AppScope &scope, const QString &productId, OpenSheet openSheet, QWidget *parent = nullptr);
    ~VariantsSection() override;

private:
    void showVariants(const std::vector<ProductVariant> &variants);
    void showMessage(QWidget *content);

    AppScope &m_scope;
    OpenSheet m_openSheet;
    QVBoxLayout *m_rows;
    std::unique_ptr<QueryWatch> m_watch;
};
