/*
 * Keeps a column of cards in step with the lines held by a PoItemsNotifier. A change signal first
 * rebuilds the cards with the names already known, then starts a coroutine that reads the missing
 * product names and rebuilds once more if it stored one. The name map is shared by both steps and
 * outlives the cards, so a rebuild loses no names. The notifier and the scope are held by
 * reference and must outlive the widget.
 */
#include "features/purchase_orders/ui/widgets/purchase_line_cards.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/products/data/product_repository.h"
#include "features/purchase_orders/providers/po_items_notifier.h"
#include "features/purchase_orders/ui/widgets/purchase_order_line_card.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QPointer>
#include <QVBoxLayout>

PurchaseLineCards::PurchaseLineCards(AppScope &scope, PoItemsNotifier &items, QString emptyText, QString emptyName,
                                     std::function<void(int index)> onEdit, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_items(items), m_emptyText(std::move(emptyText)),
      m_emptyName(std::move(emptyName)), m_onEdit(std::move(onEdit)), m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    connect(&m_items, &PoItemsNotifier::changed, this, [this] {
        showLines();
        nameLines();
    });
    showLines();
    nameLines();
}

void PurchaseLineCards::showLines()
{
    // takeAt hands over the layout item, so it is deleted here. The card itself goes through
    // deleteLater, because a rebuild can start inside that card's own delete callback.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (QWidget *w = item->widget())
            w->deleteLater();
        delete item;
    }
    const std::vector<PurchaseOrderItemInput> &lines = m_items.items();
    if (lines.empty()) {
        auto *empty = new VText(m_emptyText, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}));
        empty->setAlignment(Qt::AlignCenter);
        empty->setThemedColor(AppTheme::of(Brightness::Light).mode.text2, AppTheme::of(Brightness::Dark).mode.text2);
        auto *card = new VCard(empty, this);
        card->setObjectName(m_emptyName);
        card->setPadding(QMargins(16, 28, 16, 28));
        m_column->addWidget(card);
        return;
    }
    // The captured index stays right because a change of the lines rebuilds the cards with new
    // ones.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int index = int(i);
        auto *card = new PurchaseOrderLineCard(
            lines[i], [this, index] { m_onEdit(index); }, [this, index] { m_items.removeItem(index); }, this);
        const auto named = m_productNames.constFind(lines[i].productId);
        if (named != m_productNames.constEnd())
            card->setProductName(*named);
        m_column->addWidget(card);
    }
}

QCoro::Task<void> PurchaseLineCards::nameLines()
{
    QPointer<PurchaseLineCards> self(this);
    bool found = false;
    // A copy, since the user may add or remove lines while a name is being read.
    const std::vector<PurchaseOrderItemInput> lines = m_items.items();
    for (const PurchaseOrderItemInput &line : lines) {
        if (m_productNames.contains(line.productId))
            continue;
        std::optional<Product> product;
        try {
            auto reading = m_scope.service<ProductRepository>().getById(line.productId);
            product = co_await reading;
        } catch (...) {
        }
        // The widget may be destroyed during the await, so no member may be touched before this
        // check.
        if (!self)
            co_return;
        // A product that is gone keeps its id as its name.
        m_productNames.insert(line.productId, product ? product->name : line.productId);
        found = true;
    }
    if (found)
        showLines();
}
