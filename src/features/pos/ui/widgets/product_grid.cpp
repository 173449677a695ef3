/*
 * Shows the till's products as a scrolling grid of painted cards, or a loading, error or empty
 * page in its place. A change in PosProducts leads to refresh(), which resets the model, picks the
 * page and sizes the cells. From then on the list asks the delegate to paint the cells in view,
 * and the delegate reads the product, currency symbol and picture from the grid. A picture not yet
 * cached is fetched in the background and the cards are repainted when it arrives. The model
 * refers to the products without owning them, so PosProducts must outlive the grid.
 */
#include "features/pos/ui/widgets/product_grid.h"

#include "core/api/image_loader.h"
#include "core/app_scope.h"
#include "core/auth/auth_notifier.h"
#include "core/theme/app_theme.h"
#include "features/currency/data/currency_repository.h"
#include "features/pos/providers/pos_providers.h"
#include "features/pos/ui/widgets/pos_product_card.h"
#include "features/pos/ui/widgets/till_glyph.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_loading_shimmer.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStackedLayout>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

// The rows of the list the grid was last given. It reads the products where PosProducts keeps
// them, so a new list of fifty thousand is taken over without a copy.
class ProductGrid::Model : public QAbstractListModel
{
public:
    Model(const PosProducts &products, QObject *parent) : QAbstractListModel(parent), m_products(products) {}

    // The row count changes only here, between the two reset calls, so the view never sees it
    // change unannounced.
    void reset()
    {
        beginResetModel();
        m_count = int(m_products.products().size());
        endResetModel();
    }
    // Checks the announced count and the real size, as the list may already have changed while the
    // reset is still to come: with 100 rows announced and 40 left, row 60 gives null. The pointer
    // holds only until the products change.
    const Product *at(int row) const
    {
        const auto &rows = m_products.products();
        return row >= 0 && row < m_count && std::size_t(row) < rows.size() ? &rows[std::size_t(row)] : nullptr;
    }
    // A flat list: rows exist under the root only, so a valid parent has none.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const Product *product = at(index.row());
        if (!product)
            return {};
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return product->name;
        if (role == Qt::UserRole)
            return product->id;
        return {};
    }

private:
    const PosProducts &m_products;
    int m_count = 0;
};

namespace {
// The cards' list, with room around its viewport for the grid's margin.
class CardList : public QListView
{
public:
    using QListView::QListView;
    // setViewportMargins() is protected in Qt, which is why the list needs a class of its own.
    void setMargin(int margin) { setViewportMargins(margin, margin, margin, margin); }
};
} // namespace

class ProductGrid::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(ProductGrid &grid) : QStyledItemDelegate(&grid), m_grid(grid) {}

    // Only stores the size. The list notices nothing until relayout() makes it lay out its items
    // again.
    void setCell(QSize cell) { m_cell = cell; }
    QSize cell() const { return m_cell; }

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return m_cell; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Product *product = m_grid.productAt(index.row());
        if (!product)
            return;
        const bool rtl = option.direction == Qt::RightToLeft;
        const PosProductCard::Look look = PosProductCard::lookOf(*product, rtl, m_grid.m_currencySymbol);
        // The picture lies in a slot that the next pictureFor() call overwrites, so it is used for
        // this card at once and not kept.
        const QImage *picture = look.image ? m_grid.pictureFor(*look.image) : nullptr;
        // Each cell gives up half the spacing on each side, so two neighbouring cards end up a
        // full spacing apart.
        const qreal half = ProductGrid::spacing / 2.0;
        const QRectF card = QRectF(option.rect).adjusted(half, half, -half, -half);
        PosProductCard::paint(*painter, card, look, picture, option.state & QStyle::State_MouseOver, option.widget);
    }

private:
    ProductGrid &m_grid;
    QSize m_cell{160, 230};
};

ProductGrid::ProductGrid(AppScope &scope, const PosProducts &products, TapHandler onTap, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_products(products), m_onTap(std::move(onTap)),
      m_model(new Model(products, this)), m_delegate(new Delegate(*this)), m_pages(new QStackedLayout),
      m_loading(new QWidget(this)), m_error(new QLabel(this)), m_empty(new VEmptyState(QString(), this)),
      m_list(new CardList(this))
{
    setObjectName(QStringLiteral("productGrid"));
    m_pages->setContentsMargins(0, 0, 0, 0);
    setLayout(m_pages);

    m_loading->setObjectName(QStringLiteral("productGridLoading"));
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(loadingMargin, loadingMargin, loadingMargin, loadingMargin);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::grid, 8, std::nullopt, m_loading));
    loadingColumn->addStretch(1);

    m_error->setObjectName(QStringLiteral("productGridError"));
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setMargin(margin);
    m_error->setFont(AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).font());

    m_empty->setObjectName(QStringLiteral("productGridEmpty"));
    m_empty->setTitle(ResponsiveContext::localized(this, u"No products found"_qs, u"لا توجد منتجات"_qs));
    m_empty->setIcon(TillGlyph::icon(TillGlyph::Kind::store));
    m_empty->setTone(VEmptyTone::neutral);
    m_empty->setCompact(false);

    m_list->setObjectName(QStringLiteral("productGridCards"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(m_delegate);
    // A list that flows from the start edge and wraps fills the grid row by row, in the order of
    // the products.
    m_list->setViewMode(QListView::ListMode);
    m_list->setFlow(QListView::LeftToRight);
    m_list->setWrapping(true);
    m_list->setResizeMode(QListView::Adjust);
    // One size is measured for all the cells, which spares the list asking for the size of each of
    // many thousand rows.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so the cells keep their width whether or not the list overflows.
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    // The cards keep the grid's margin; half the room between cards is inside each cell.
    const int inset = margin - spacing / 2;
    static_cast<CardList *>(m_list)->setMargin(inset);
    auto tap = [this](const QModelIndex &index) {
        if (const Product *product = productAt(index.row())) {
            // The handler may change the list (and so the row) before it is done; it gets a copy.
            const Product tapped = *product;
            if (m_onTap)
                m_onTap(tapped);
        }
    };
    connect(m_list, &QListView::clicked, this, tap);
    connect(m_list, &QListView::activated, this, tap);

    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_error);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_list);

    connect(&products, &PosProducts::changed, this, &ProductGrid::refresh);
    // The currency register belongs to the sign-in and is made again with it.
    connect(&scope.authNotifier(), &AuthNotifier::changed, this, &ProductGrid::refreshCurrency);
    // The signals tell only of later changes, so the present state is taken over by hand.
    refreshCurrency();
    refresh();
}

ProductGrid::~ProductGrid() = default;

// The limits belong to the wider layout: 600 gives three columns and 599 two. relayout() passes
// the full width of the grid, margins and scroll bar included.
int ProductGrid::columnsForWidth(qreal width)
{
    if (width >= 900)
        return 4;
    if (width >= 600)
        return 3;
    return 2;
}

QAbstractItemModel *ProductGrid::model() const
{
    return m_model;
}

const Product *ProductGrid::productAt(int row) const
{
    return m_model->at(row);
}

// In the coordinates of the list's viewport, with the same half spacing taken off as when the card
// is painted.
QRect ProductGrid::cardRect(int row) const
{
    const int half = spacing / 2;
    return m_list->visualRect(m_model->index(row, 0)).adjusted(half, half, -half, -half);
}

QSize ProductGrid::cardSize() const
{
    return m_delegate->cell() - QSize(spacing, spacing);
}

void ProductGrid::refreshCurrency()
{
    // The old register may outlive the sign-in for a while; still connected, it could overwrite
    // the new symbol. Clearing the symbol next leaves it empty when there is no register.
    disconnect(m_currencyConnection);
    m_currencySymbol.clear();
    if (auto currencies = m_scope.service<CurrencyRepository>()) {
        m_currencySymbol = currencies->baseCurrencySymbol();
        // A plain pointer in the handler does not keep the register alive. The connection ends
        // with its sender, so the handler cannot run on one that is gone.
        CurrencyRepository *held = currencies.get();
        m_currencyConnection = connect(held, &CurrencyRepository::changed, this, [this, held] {
            m_currencySymbol = held->baseCurrencySymbol();
            m_list->viewport()->update();
        });
    }
    m_list->viewport()->update();
}

// The order of the checks matters: a list not yet loaded shows as loading whatever else is set,
// and an error hides any products still there. `shown` comes last, when page and layout are
// settled.
void ProductGrid::refresh()
{
    m_model->reset();
    if (!m_products.isLoaded())
        m_pages->setCurrentWidget(m_loading);
    else if (!m_products.error().isEmpty()) {
        m_error->setText(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + m_products.error());
        m_pages->setCurrentWidget(m_error);
    } else if (m_products.products().empty())
        m_pages->setCurrentWidget(m_empty);
    else {
        m_pages->setCurrentWidget(m_list);
        relayout();
    }
    emit shown();
}

void ProductGrid::relayout()
{
    m_columns = columnsForWidth(width());
    const int inset = margin - spacing / 2;
    // Uses the scroll bar's size hint, which is right even before the list has been laid out for
    // the first time.
    const int room = std::max(0, width() - 2 * inset - m_list->verticalScrollBar()->sizeHint().width());
    // The list wraps a row once a cell would reach the viewport's last pixel column, so the
    // cells share one pixel less than the room.
    const int cellWidth = std::max(spacing + 1, (room - 1) / m_columns);
    const qreal cardWidth = cellWidth - spacing;
    // The ratio is that of the card, so the spacing is taken off the width first and added back to
    // the height.
    const int cellHeight = int(std::round(cardWidth / cellAspectRatio)) + spacing;
    const QSize cell(cellWidth, cellHeight);
    // Laying out a long list is costly, and many resizes change nothing: with four columns, room
    // for 901 to 904 pixels gives the same 225 wide cell.
    if (cell == m_delegate->cell())
        return;
    m_delegate->setCell(cell);
    // Uniform sizes are measured once and kept: the grid size makes the list lay its cells out
    // anew at the new size, also when they shrink.
    m_list->setGridSize(cell);
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

// Runs whichever page is showing, so the cells already fit when the list comes up.
void ProductGrid::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// The cards keep no direction or colours between paints, so a repaint is enough to follow either
// change.
void ProductGrid::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LayoutDirectionChange || event->type() == QEvent::PaletteChange)
        m_list->viewport()->update();
    QWidget::changeEvent(event);
}

// Called while painting, so it does not wait: a missing picture is requested and null returned.
// The two sets stop each repaint from starting another load. Nothing here removes a failed
// address, so this grid does not try it again.
const QImage *ProductGrid::pictureFor(const QString &address)
{
    ImageLoader &loader = m_scope.service<ImageLoader>();
    if (std::optional<QImage> cached = loader.cached(address)) {
        m_picture = std::move(*cached);
        return &m_picture;
    }
    if (!m_fetching.contains(address) && !m_failed.contains(address))
        fetch(address);
    return nullptr;
}

// The address is taken by value, because the caller's string is gone long before the load ends. It
// is marked as being fetched before the wait, since repaints go on meanwhile.
QCoro::Task<void> ProductGrid::fetch(QString address)
{
    QPointer<ProductGrid> self(this);
    m_fetching.insert(address);
    ImageLoader &loader = m_scope.service<ImageLoader>();
    auto loading = loader.load(address);
    const std::optional<QImage> picture = co_await loading;
    // The grid may have been deleted during the load, and the sets and the list with it.
    if (!self)
        co_return;
    m_fetching.remove(address);
    if (!picture)
        m_failed.insert(address);
    // Repaints all the cards in view: the rows may have moved during the load, and several
    // products may share one picture.
    m_list->viewport()->update();
}
