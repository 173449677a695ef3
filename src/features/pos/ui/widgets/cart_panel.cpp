/*
 * Shows the cart as a header with count and clear button, a scrolling list of lines or an empty
 * state, and the totals with the way to checkout. A change of the cart state reaches showCart,
 * which feeds the list model, picks the page, updates the totals and refreshes the tiles. The rows
 * hold real widgets laid over the list, built when they come near the view, while the delegate
 * just reserves their height. Tile actions go back to the cart notifier by line key, and its
 * change signal brings the result round again. A small count badge is drawn here too.
 */
#include "features/pos/ui/widgets/cart_panel.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/providers/cart_provider.h"
#include "features/pos/providers/product_available_units.h"
#include "features/pos/ui/widgets/cart_discount_dialog.h"
#include "features/pos/ui/widgets/cart_item_tile.h"
#include "features/pos/ui/widgets/cart_summary.h"
#include "features/pos/ui/widgets/checkout_sheet.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icon_tile.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Tiles are built this far beyond the visible rows, so a short scroll finds them ready.
constexpr int buildAheadPx = 160;

// Gives the keys in row order; Lines::show compares two such lists to tell what kind of change it
// was given.
QStringList keysOf(const std::vector<CartItem> &items)
{
    QStringList keys;
    keys.reserve(qsizetype(items.size()));
    for (const CartItem &item : items)
        keys << item.cartKey();
    return keys;
}

// The list of lines, telling the panel whenever it has laid its rows out again.
class LineList : public QListView
{
public:
    using QListView::QListView;
    // Runs inside the view's own geometry update, after the base class has finished, so it should
    // do little and leave heavier work for later.
    std::function<void()> onLaidOut;

protected:
    void updateGeometries() override
    {
        QListView::updateGeometries();
        if (onLaidOut)
            onLaidOut();
    }
};

// The empty state and the lines take turns; the page not shown asks for no room, so a full
// cart's panel is as short as its header, a few lines and the totals.
class CartPages : public QStackedWidget
{
public:
    using QStackedWidget::QStackedWidget;
    QSize minimumSizeHint() const override { return currentWidget() ? currentWidget()->minimumSizeHint() : QSize(); }
};
} // namespace

// The cart's lines as rows. A change that keeps the lines, or takes one away, or adds some at
// the end, is told as such, so the list keeps its place and the tiles of the other lines.
class CartPanel::Lines : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

    const std::vector<CartItem> &items() const { return m_items; }

    // Compares old and new keys to find the smallest change that explains the difference. In each
    // branch the items are replaced between the begin and end calls, as Qt's model contract asks,
    // so the view never sees a row count that disagrees with what it was told.
    void show(const std::vector<CartItem> &items)
    {
        const QStringList before = keysOf(m_items);
        const QStringList after = keysOf(items);
        // Same lines in the same order: at most their contents differ, such as a quantity. The
        // empty check is needed because an empty cart has no first or last row to name.
        if (before == after) {
            m_items = items;
            if (!m_items.empty())
                emit dataChanged(index(0), index(int(m_items.size()) - 1));
            return;
        }
        // Looks for a single line taken out. From A, B, C to A, C the scan stops at 1, and
        // removing B from the old keys gives the new ones, so row 1 is reported. From A, B, C to
        // A, D it also stops at 1, but A, C is not A, D, so this falls through. When the last line
        // went, the scan runs to the end and names that row. Sizes are signed, so an empty old
        // list gives -1 and can't match.
        if (after.size() == before.size() - 1) {
            qsizetype gone = 0;
            while (gone < after.size() && after[gone] == before[gone])
                ++gone;
            QStringList kept = before;
            kept.removeAt(gone);
            if (kept == after) {
                beginRemoveRows({}, int(gone), int(gone));
                m_items = items;
                endRemoveRows();
                return;
            }
        }
        // The old keys must be an untouched start of the new ones: A, B to A, B, C inserts row 2
        // alone. An empty cart counts as such a start, so its first lines arrive as an insert from
        // row 0.
        if (after.size() > before.size() && after.mid(0, before.size()) == before) {
            beginInsertRows({}, int(before.size()), int(after.size()) - 1);
            m_items = items;
            endInsertRows();
            return;
        }
        // Anything else, such as a new order or several lines gone at once, starts over. A reset
        // makes the view drop its index widgets, so the tiles near the view have to be built anew.
        beginResetModel();
        m_items = items;
        endResetModel();
    }

    // A flat list: a valid parent is itself a row, and rows have no children.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_items.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_items.size()))
            return {};
        // The tiles don't read this; the name is there for whoever asks the model, such as a
        // screen reader.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return m_items[std::size_t(index.row())].displayName();
        return {};
    }

private:
    std::vector<CartItem> m_items;
};

// Rows as tall as their tiles; the tiles draw themselves.
class CartPanel::LineDelegate : public QStyledItemDelegate
{
public:
    LineDelegate(const Lines *lines, QListView *view) : QStyledItemDelegate(view), m_lines(lines), m_view(view) {}

    // The height depends on the width, as a tile of the same line may need more room when narrow.
    // It is worked out from the line and not from a tile, since rows far from the view have none
    // yet.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const int width = m_view->viewport()->width();
        if (!index.isValid() || index.row() >= int(m_lines->items().size()))
            return {width, 0};
        return {width, CartItemTile::heightFor(m_lines->items()[std::size_t(index.row())], width, m_view)};
    }
    // Left empty on purpose: text painted here would show beneath the tile.
    void paint(QPainter *, const QStyleOptionViewItem &, const QModelIndex &) const override {}

private:
    const Lines *m_lines;
    QListView *m_view;
};

// Builds the header, the two pages and the totals, then connects the services and shows the
// current state. Texts are looked up once here, so they keep the language the panel was built in.
CartPanel::CartPanel(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope), m_lines(new Lines(this))
{
    setObjectName(QStringLiteral("cartPanel"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("cartHeader"));
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(16, 14, 12, 8);
    headerRow->setSpacing(10);
    auto *tile = new VIconTile(34, 16, VIconTileTone::accentSoft, header);
    tile->setDsIcon(VIcons::cart);
    headerRow->addWidget(tile);
    auto *title =
        new VText(tr(u"Cart"_qs, u"السلة"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}), header);
    title->setObjectName(QStringLiteral("cartTitle"));
    headerRow->addWidget(title);
    m_count = new VStatusBadge(QString(), VBadgeStatus::draft, VBadgeVariant::ok, header);
    m_count->setObjectName(QStringLiteral("cartCount"));
    headerRow->addWidget(m_count, 0, Qt::AlignVCenter);
    headerRow->addStretch(1);
    m_clear = new VIconButton(VIcons::trash, tr(u"Clear Cart"_qs, u"إفراغ السلة"_qs), VButtonVariant::ghost, header);
    m_clear->setObjectName(QStringLiteral("cartClear"));
    m_clear->setColor(AppColors::danger);
    // The task returned is dropped; the coroutine waits for the answer by itself.
    m_clear->setOnPressed([this] { clearCart(); });
    // The header keeps its height while the button is hidden.
    QSizePolicy keep = m_clear->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    m_clear->setSizePolicy(keep);
    headerRow->addWidget(m_clear);
    column->addWidget(header);

    m_pages = new CartPages(this);
    m_empty = new VEmptyState(tr(u"Cart is empty"_qs, u"السلة فارغة"_qs), m_pages);
    m_empty->setObjectName(QStringLiteral("cartEmpty"));
    m_empty->setDsIcon(VIcons::cart);
    m_empty->setMessage(tr(u"Tap products to add them to cart"_qs, u"اضغط على المنتجات لإضافتها للسلة"_qs));
    m_empty->setTone(VEmptyTone::neutral);
    m_empty->setCompact(false);
    m_pages->addWidget(m_empty);

    auto *list = new LineList(m_pages);
    m_list = list;
    m_list->setObjectName(QStringLiteral("cartLines"));
    m_list->setModel(m_lines);
    m_list->setItemDelegate(new LineDelegate(m_lines, m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lays the rows out again when the list is resized, which asks the delegate for heights at the
    // new width.
    m_list->setResizeMode(QListView::Adjust);
    m_list->setUniformItemSizes(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // Both a new layout and a scroll can bring rows without a tile into view, so both lead to the
    // same scheduled pass.
    list->onLaidOut = [this] { scheduleTilesInView(); };
    connect(m_list->verticalScrollBar(), &QScrollBar::valueChanged, this, &CartPanel::scheduleTilesInView);
    m_pages->addWidget(m_list);
    column->addWidget(m_pages, 1);

    m_summary = new CartSummary(
        scope, [this] { openCheckoutSheet(); }, this);
    column->addWidget(m_summary);

    auto &cart = scope.service<CartNotifier>();
    connect(&cart, &CartNotifier::changed, this, &CartPanel::showCart);
    // Only the lines of the product whose units arrived are built again.
    connect(&scope.service<ProductAvailableUnits>(), &ProductAvailableUnits::loaded, this,
            [this](const QString &productId) {
                rebuildTiles([&productId](const CartItem &line) { return line.productId == productId; });
            });
    // A change of currency doesn't alter the model's lines, so the built tiles are replaced in
    // place and the totals take the symbol anew.
    connect(scope.service<CurrencyRepository>().get(), &CurrencyRepository::changed, this, [this] {
        rebuildTiles([](const CartItem &) { return true; });
        m_summary->refreshSymbol();
    });
    // The signal tells of later changes; the state at hand is shown once here. It comes last
    // because showCart touches the header, the pages, the list and the totals.
    showCart(cart.state());
}

CartPanel::~CartPanel() = default;

void CartPanel::changeEvent(QEvent *event)
{
    // The tiles take their colours when they are built: a new theme builds them again.
    if (event->type() == QEvent::PaletteChange)
        rebuildTiles([](const CartItem &) { return true; });
    QWidget::changeEvent(event);
}

// Drops the fraction that quantities may bring: a sum of 2.7 counts as 2.
int CartPanel::itemCount(const CartState &cart)
{
    return int(std::trunc(cart.itemCount()));
}

// Null when the row has no tile yet, as for lines not scrolled near the view, or when there is no
// such row.
CartItemTile *CartPanel::tileAt(int row) const
{
    return qobject_cast<CartItemTile *>(m_list->indexWidget(m_lines->index(row)));
}

// Brings the whole panel to the given state. The model is updated before any tile is built,
// because buildTile reads its line from the model.
void CartPanel::showCart(const CartState &cart)
{
    showHeader(itemCount(cart));
    m_lines->show(cart.items);
    QWidget *page = cart.isEmpty() ? static_cast<QWidget *>(m_empty) : m_list;
    if (m_pages->currentWidget() != page) {
        m_pages->setCurrentWidget(page);
        // The minimum size follows the page shown, so the surrounding layout has to ask for it
        // again after a switch.
        m_pages->updateGeometry();
    }
    m_summary->setCart(cart);
    m_summary->setVisible(!cart.isEmpty());
    // Tiles hold a copy of their line and don't follow the model's change signals, so those kept
    // by the model are replaced to show new quantities or prices.
    rebuildTiles([](const CartItem &) { return true; });
    // Forces the layout now instead of later: buildTilesInView goes by row positions, which would
    // still be those of the old lines.
    m_list->doItemsLayout();
    buildTilesInView();
}

void CartPanel::showHeader(int count)
{
    const bool any = count > 0;
    m_count->setVisible(any);
    m_clear->setVisible(any);
    if (any)
        m_count->setLabel(QString::number(count) + ResponsiveContext::localized(this, u" items"_qs, u" منتجات"_qs));
}

// Gathers many calls into one pass: until the timer fires, further layouts and scroll steps add
// nothing. Waiting for the event loop also keeps tiles from being inserted while the list is still
// inside its own layout.
void CartPanel::scheduleTilesInView()
{
    if (m_tilesScheduled)
        return;
    m_tilesScheduled = true;
    // The panel is the timer's context, so nothing runs if it is destroyed first. The flag is
    // lowered before building, so that a layout caused by the new tiles can ask for another pass.
    QTimer::singleShot(0, this, [this] {
        m_tilesScheduled = false;
        buildTilesInView();
    });
}

// Gives a tile to rows in or near the view that lack one. Tiles already built are left alone, and
// those scrolled away are kept for the way back.
void CartPanel::buildTilesInView()
{
    // In viewport coordinates, which move with scrolling: a viewport 400 high covers 0 to 399, so
    // this reaches from -160 to 559. A row ending at -200 is passed over.
    const QRect wanted = m_list->viewport()->rect().adjusted(0, -buildAheadPx, 0, buildAheadPx);
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const QModelIndex index = m_lines->index(row);
        const QRect box = m_list->visualRect(index);
        if (!box.isValid() || box.bottom() < wanted.top())
            continue;
        // Rows run from top to bottom, so once one starts below the range, such as at 600, the
        // rest do too.
        if (box.top() > wanted.bottom())
            break;
        if (!m_list->indexWidget(index))
            m_list->setIndexWidget(index, buildTile(row));
    }
}

// Replaces the tiles whose line passes the test. Rows without a tile are skipped, since they will
// be built from the current line when they come near the view.
void CartPanel::rebuildTiles(const std::function<bool(const CartItem &)> &which)
{
    for (int row = 0; row < m_lines->rowCount(); ++row) {
        const QModelIndex index = m_lines->index(row);
        QWidget *old = m_list->indexWidget(index);
        if (old && which(m_lines->items()[std::size_t(row)])) {
            // The tile replaced goes later, so one whose own button started this finishes first;
            // until then it is hidden, as the list no longer places it.
            old->hide();
            m_list->setIndexWidget(index, buildTile(row));
        }
    }
}

// Makes the tile for a row and ties its actions to the line's key, not to the row number: rows
// shift when a line above is removed, and a dialog opened from the tile may answer after that.
CartItemTile *CartPanel::buildTile(int row)
{
    const CartItem &line = m_lines->items()[std::size_t(row)];
    // A variant is sold in its product's units.
    std::vector<UnitOption> options =
        m_scope.service<ProductAvailableUnits>().optionsFor(line.productId).value_or(std::vector<UnitOption>{});
    // Units not known yet give an empty list and so no chip; the loaded signal builds the tile
    // again once they arrive. A single unit leaves nothing to choose. The size is read here
    // because the list is moved away below.
    const bool showChip = options.size() >= 2;
    const QString key = line.cartKey();
    // The dialogs may outlive the panel; the scope outlives both.
    AppScope *scope = &m_scope;
    QPointer<CartPanel> self(this);
    CartItemTile::Actions actions;
    actions.quantity = [scope, key](double quantity) { scope->service<CartNotifier>().updateQuantity(key, quantity); };
    actions.remove = [scope, key] { scope->service<CartNotifier>().removeItem(key); };
    // Opening this dialog needs the panel itself, hence the guarded pointer. The line is copied
    // in, so it stays valid after the model's items are replaced.
    actions.discount = [self, line] {
        if (self)
            self->showItemDiscountDialog(line);
    };
    actions.unit = [scope, key](const QString &unitId, const QString &unitName, double factor) {
        scope->service<CartNotifier>().updateUnit(key, unitId, unitName, factor);
    };
    return new CartItemTile(m_scope, line, showChip, std::move(options), std::move(actions), m_list->viewport());
}

// Asks first and clears after a yes. The wait hands control back to the event loop, so the panel
// may be destroyed before the answer comes; its members can't be touched until the guarded pointer
// has been checked.
QCoro::Task<void> CartPanel::clearCart()
{
    QPointer<CartPanel> self(this);
    VConfirmOptions options;
    options.destructive = true;
    options.dsIcon = VIcons::trash;
    const QString message = ResponsiveContext::localized(this, u"Clear Cart"_qs, u"إفراغ السلة"_qs);
    const QString title = ResponsiveContext::localized(this, u"Confirm"_qs, u"تأكيد"_qs);
    auto asking = VConfirmDialog::show(this, message, title, options);
    const bool confirmed = co_await asking;
    if (!self || !confirmed)
        co_return;
    m_scope.service<CartNotifier>().clear();
}

VConfirmDialog *CartPanel::showItemDiscountDialog(const CartItem &line)
{
    // The save function takes the key and the scope by value and not the panel or the line, as it
    // may run after either is gone.
    const QString key = line.cartKey();
    AppScope *scope = &m_scope;
    return CartDiscountDialog::open(
        this, line.price, line.discount, m_scope.service<CurrencyRepository>()->baseCurrencySymbol(),
        [scope, key](double discount) { scope->service<CartNotifier>().updateItemDiscount(key, discount); });
}

VSheet *CartPanel::openCheckoutSheet()
{
    return CheckoutSheet::open(this, m_scope);
}

namespace {
constexpr int cartBadgeHeight = 18;

// Shared by sizeHint and paintEvent, so the text is measured in the font it is drawn with.
QFont badgeFont()
{
    return AppTextStyle::sans(10.5, 700).font();
}
} // namespace

CartBadge::CartBadge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("cartBadge"));
    // In a right to left window the plus sign of 99+ would otherwise move to the front of the
    // digits.
    setLayoutDirection(Qt::LeftToRight);
    // Clicks go through to the button beneath the badge.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void CartBadge::setCount(int count)
{
    m_count = count;
    setAccessibleName(text(count));
    // A badge placed by hand, over a button's corner, grows with its digits by itself.
    if (!parentWidget() || !parentWidget()->layout())
        adjustSize();
    updateGeometry();
    update();
}

// Caps the text so the badge stays narrow: 99 gives "99", 100 gives "99+".
QString CartBadge::text(int count)
{
    return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QSize CartBadge::sizeHint() const
{
    const int textWidth = int(std::ceil(QFontMetricsF(badgeFont()).horizontalAdvance(text(m_count))));
    // Text 6 wide would need 16, so it is raised to 18 and the badge is as wide as high; text 20
    // wide gives 30.
    return {std::max(cartBadgeHeight, textWidth + 10), cartBadgeHeight};
}

void CartBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::danger);
    // Half the height as radius makes a circle of a square badge and a pill of a wider one.
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(badgeFont());
    painter.setPen(AppColors::white);
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, text(m_count));
}
