/*
 * Shows purchase invoices as cards that can be filtered, opened, swiped into a purchase return or
 * joined by a new invoice. A filter from the filter page, the chips, a preset or the empty view's
 * button goes through applyFilter, which hands it to the bar, presets, chips and model in one
 * pass. The model's changes come back through refreshState, which picks what the page shows and
 * has relayout fit the cards to the stored view mode. Dialogs are awaited in coroutines, which
 * check that the screen still exists before they act on the answer.
 */
#include "features/purchase_invoices/ui/screens/purchase_invoice_list_screen.h"

#include "shared/widgets/v_form_scaffold.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/orders_swipe.h"
#include "features/purchase_invoices/providers/purchase_invoice_list_model.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_active_chips.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_card_delegate.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_create_options.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_labels.h"
#include "features/purchase_invoices/ui/widgets/purchase_invoice_filter_page.h"
#include "features/purchase_invoices/ui/widgets/purchase_order_picker.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/list_screen_bar.h"
#include "shared/filters/ui/list_screen_presets.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card_cell.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>
#include <QVariantMap>

#include <chrono>

namespace {
using namespace std::chrono_literals;

// The floating button's distance from the screen's bottom and end edges.
constexpr int piListCreateMargin = 20;

// The list, the two grids and compact lines; a board is not offered here.
const QList<ListViewMode> piListOfferedModes{ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                             ListViewMode::compact};
} // namespace

// Builds the page from top to bottom, connects it, and applies a filter only at the end. The
// delegate's two callbacks look up m_model when a card needs its row, so the delegate holds no
// invoices of its own.
PurchaseInvoiceListScreen::PurchaseInvoiceListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>()),
      m_model(new PurchaseInvoiceListModel(scope, this)),
      m_cards(new PurchaseInvoiceCardDelegate({[this](int row) { return m_model->invoiceAt(row); },
                                               [this](int row) { return m_model->supplierNameAt(row); }},
                                              this))
{
    setObjectName(QStringLiteral("purchaseInvoiceListScreen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The callbacks read m_filter when they are called, so a preset is saved from the filter in
    // force at that moment. Filters travel as JSON both ways: toJson when saving, fromJson when
    // one is applied.
    m_presets = new ListScreenPresets(
        scope, QString::fromLatin1(screenKey), this,
        {
            .currentJson = [this] { return m_filter.toJson(); },
            .apply = [this](const QString &json) { applyFilter(PurchaseInvoicesFilterState::fromJson(json)); },
            .suggestedName =
                [this] {
                    return std::optional(
                        PurchaseInvoiceFilterLabels::presetName(m_filter, ResponsiveContext::isRtl(this)));
                },
        });
    m_strip = m_presets->strip();
    column->addWidget(m_strip);

    m_chips = new PurchaseInvoicesActiveChips(scope, &DateTime::now, this);
    m_chips->onChanged = [this](PurchaseInvoicesFilterState next) { applyFilter(std::move(next)); };
    column->addWidget(m_chips);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("purchaseInvoiceCards"));
    m_list->setModel(m_model);
    VCardCell::setUpList(m_list);
    // The row is looked up again at the click, and a row without an invoice opens nothing. Click
    // and keyboard activation share this handler.
    auto open = [this](const QModelIndex &index) {
        if (const PurchaseInvoice *invoice = m_model->invoiceAt(index.row()))
            openInvoice(invoice->id);
    };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);
    // The swipe wraps the cards' delegate; it is off outside the list layout.
    m_swipe = new OrdersSwipe(
        m_list, m_cards, [this](int row) { return canSwipe(row); }, this);
    m_swipe->setPanelLabel(QStringLiteral("Purchase Returns"), QStringLiteral("مرتجعات المشتريات"));
    m_swipe->setCardInset(PurchaseInvoiceCardDelegate::gap / 2);
    m_list->setItemDelegate(m_swipe);
    // The row number is turned into an invoice at once, because rows can move while the
    // confirmation is open.
    connect(m_swipe, &OrdersSwipe::swiped, this, [this](int row) {
        if (const PurchaseInvoice *invoice = m_model->invoiceAt(row))
            (void)confirmPurchaseReturn(*invoice);
    });

    m_listPage = new QWidget(this);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->addWidget(m_list);
    m_states = new VListStates(QStringLiteral("purchaseInvoices"), m_listPage, this);
    m_states->setOnRetry([this] { m_model->reload(); });
    // The rows on screen stay until the new filter's first answer.
    m_states->setKeepsRowsWhileLoading(true);
    column->addWidget(m_states, 1);

    // The button is a child of the screen but is not added to the column, so no layout gives it a
    // size or a place. placeCreateButton does that on resize and show, and raising it keeps it
    // above the list it floats over.
    m_create = new VButton(tr(QStringLiteral("Create Invoice"), QStringLiteral("إنشاء فاتورة")),
                           VButtonVariant::primary, VButtonSize::lg, this);
    m_create->setObjectName(QStringLiteral("purchaseInvoiceCreateButton"));
    m_create->setDsIcon(VIcons::plus);
    m_create->setOnPressed([this] { showCreateOptions(); });
    m_create->raise();

    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    // With this context the refresh key works only while the focus is in this screen or one of its
    // children, so another page in the same window keeps its own refresh key.
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { m_model->reload(); });

    VListStates::onChanges(m_model, this, &PurchaseInvoiceListScreen::refreshState);
    // The store reports changes by key and other screens have their own keys, so only a change
    // under this screen's key lays the cards out again.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            relayout();
    });

    // Has to stay last: applyFilter uses the filter action, presets, chips, model and state view,
    // all of which must exist by now.
    applyFilter(PurchaseInvoicesFilterState::empty());
}

PurchaseInvoiceListScreen::~PurchaseInvoiceListScreen() = default;

SavedFiltersController &PurchaseInvoiceListScreen::savedFilters() const
{
    return m_presets->controller();
}

// Hides QObject::tr: both texts are passed in and this widget's language picks one. The bar title
// and the create button take theirs once, in the constructor, while the empty view picks again on
// each refreshState.
QString PurchaseInvoiceListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Besides returning the bar for the column, it keeps the bar's view mode and filter actions.
// applyFilter writes its count to the filter action, so this must run before the first filter is
// applied.
QWidget *PurchaseInvoiceListScreen::buildAppBar()
{
    const ListScreenBar bar =
        ListScreenBar::build(this, tr(QStringLiteral("Purchase Invoices"), QStringLiteral("فواتير المشتريات")),
                             QStringLiteral("purchaseInvoices"), m_modes, QString::fromLatin1(screenKey),
                             piListOfferedModes, [this] { (void)openFilterSheet(); });
    m_viewMode = bar.viewMode;
    m_filterAction = bar.filter;
    return bar.bar;
}

ListViewMode PurchaseInvoiceListScreen::viewMode() const
{
    return m_modes.mode(QString::fromLatin1(screenKey));
}

// Gives the same name as the suggestedName callback passed to the presets; a change to one belongs
// in the other.
QString PurchaseInvoiceListScreen::suggestedPresetName() const
{
    return PurchaseInvoiceFilterLabels::presetName(m_filter, ResponsiveContext::isRtl(this));
}

// Swiping needs both the list layout and a row that has an invoice. The return status is left to
// confirmPurchaseReturn, which answers a full return with a message.
bool PurchaseInvoiceListScreen::canSwipe(int row) const
{
    // A fully returned invoice may be swiped too: it is told why no return can start.
    return viewMode() == ListViewMode::list && m_model->invoiceAt(row) != nullptr;
}

// Takes the filter by value and stores it first, so that everything below reads the same m_filter.
void PurchaseInvoiceListScreen::applyFilter(PurchaseInvoicesFilterState filter)
{
    m_filter = std::move(filter);
    m_filterAction->setActiveCount(m_filter.activeCount());
    m_presets->setCurrent(m_filter.toJson(), !m_filter.isEmpty());
    m_chips->setFilter(m_filter);
    m_model->setFilter(m_filter);
    // Called directly as well as on model changes, because the empty view's words and button
    // depend on m_filter: going from one empty result to another may still need different text.
    refreshState();
}

void PurchaseInvoiceListScreen::refreshState()
{
    // A list that cannot be read shows the error with Retry: an empty view would say there is
    // nothing to buy from or pay.
    const View view = m_states->follow(*m_model);
    // Empty has two meanings. Without a filter there are no invoices, so the button offers to
    // create one; with a filter nothing matched, so it offers to clear it. Both branches set the
    // same properties, so nothing from the other case remains; a property added to one belongs in
    // both.
    if (view == View::empty) {
        VEmptyState *empty = m_states->emptyState();
        if (m_filter.isEmpty()) {
            empty->setDsIcon(VIcons::invoice);
            empty->setTitle(tr(QStringLiteral("No data available"), QStringLiteral("لا توجد بيانات")));
            empty->setMessage(tr(QStringLiteral("Convert an approved PO into stock and accounting entries"),
                                 QStringLiteral("تحويل أمر شراء معتمد إلى مخزون وقيود محاسبية")));
            empty->setActionLabel(tr(QStringLiteral("Create Invoice"), QStringLiteral("إنشاء فاتورة")));
            empty->setOnAction([this] { showCreateOptions(); });
            // The button is asked for after its label is set, and may be null.
            if (VButton *button = empty->actionButton()) {
                button->setVariant(VButtonVariant::primary);
                button->setDsIcon(VIcons::plus);
            }
        } else {
            empty->setDsIcon(VIcons::search);
            empty->setTitle(tr(QStringLiteral("No matching results"), QStringLiteral("لا نتائج مطابقة")));
            empty->setMessage(tr(QStringLiteral("Try adjusting your filters or clear them to see all invoices"),
                                 QStringLiteral("جرّب تعديل الفلاتر أو امسحها للعودة لكل الفواتير")));
            empty->setActionLabel(tr(QStringLiteral("Clear filters"), QStringLiteral("مسح الفلاتر")));
            empty->setOnAction([this] { applyFilter(PurchaseInvoicesFilterState::empty()); });
            if (VButton *button = empty->actionButton()) {
                button->setVariant(VButtonVariant::outlined);
                button->setDsIcon(VIcons::close);
            }
        }
        return;
    }
    if (view == View::rows)
        relayout();
}

// Reads the stored mode afresh and may be called at any time. The cards take their width and mode
// from the callback, so they are drawn with the values the layout settled on.
void PurchaseInvoiceListScreen::relayout()
{
    const ListViewMode mode = viewMode();
    m_swipe->setEnabled(mode == ListViewMode::list);
    VCardCell::layOut(m_listPage, m_list, mode, PurchaseInvoiceCardDelegate::gap,
                      [this](int width, ListViewMode drawn) { m_cards->setCell(width, drawn); });
}

// Works from the size hint, as the label's width depends on the language. On a 400 by 800 screen
// with a 150 by 48 button, x is 400 - 20 - 150 = 230 and y is 800 - 20 - 48 = 732; right to left,
// x is 20, the end edge being on the left.
void PurchaseInvoiceListScreen::placeCreateButton()
{
    const QSize size = m_create->sizeHint();
    const int x = ResponsiveContext::isRtl(this) ? piListCreateMargin : width() - piListCreateMargin - size.width();
    m_create->setGeometry(x, height() - piListCreateMargin - size.height(), size.width(), size.height());
    m_create->raise();
}

void PurchaseInvoiceListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
    placeCreateButton();
}

// Repeats the resize work, so the cards and the button match the size and direction the screen has
// when it appears.
void PurchaseInvoiceListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
    placeCreateButton();
}

void PurchaseInvoiceListScreen::openInvoice(const QString &invoiceId)
{
    if (invoiceId.isEmpty())
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("purchase-invoice-detail"), {{QStringLiteral("id"), invoiceId}});
}

// The page starts from the current filter. No value in the answer leaves the list as it is, while
// an empty filter is still an answer and is applied.
QCoro::Task<void> PurchaseInvoiceListScreen::openFilterSheet()
{
    QPointer<PurchaseInvoiceListScreen> self(this);
    auto answering = PurchaseInvoiceFilterPage::show(this, m_scope, m_filter);
    std::optional<PurchaseInvoicesFilterState> next = co_await answering;
    if (self && next)
        applyFilter(std::move(*next));
}

// Not a coroutine itself: it passes on the presets' task, and the chosen filter returns through
// the apply callback given in the constructor.
QCoro::Task<void> PurchaseInvoiceListScreen::applyPreset(SavedFilter preset)
{
    return m_presets->applyPreset(std::move(preset));
}

QCoro::Task<void> PurchaseInvoiceListScreen::openSaveSheet()
{
    return m_presets->openSaveSheet();
}

void PurchaseInvoiceListScreen::openManageSheet()
{
    m_presets->openManageSheet();
}

// Both callbacks hold a guarded pointer, as they may be called after the screen is gone; then they
// do nothing.
void PurchaseInvoiceListScreen::showCreateOptions()
{
    QPointer<PurchaseInvoiceListScreen> self(this);
    PurchaseInvoiceCreateOptions::open(this, {.direct =
                                                  [self] {
                                                      if (!self)
                                                          return;
                                                      if (Router *router = Router::of(self))
                                                          (void)router->push(QStringLiteral("/purchase-invoices/new"));
                                                  },
                                              .fromOrder =
                                                  [self] {
                                                      if (self)
                                                          (void)self->showSelectPurchaseOrder();
                                                  }});
}

// Ends without opening anything if no order was picked, or if the screen or the router went away
// during the choice. The route depends on the picked order, and its id goes along as the
// parameter.
QCoro::Task<void> PurchaseInvoiceListScreen::showSelectPurchaseOrder()
{
    QPointer<PurchaseInvoiceListScreen> self(this);
    // The router is taken before the sheet opens: the choice is opened from it afterwards.
    QPointer<Router> router(Router::of(this));
    auto picking = PurchaseOrderPicker::pick(this, m_scope);
    const std::optional<PurchaseOrder> order = co_await picking;
    if (!self || !order || !router)
        co_return;
    (void)router->pushNamed(PurchaseOrderPicker::routeFor(*order), {{QStringLiteral("id"), order->id}});
}

// Takes the invoice by value: the copy lives in the coroutine, so a reload that replaces the
// model's rows during the question cannot change or free it.
QCoro::Task<void> PurchaseInvoiceListScreen::confirmPurchaseReturn(PurchaseInvoice invoice)
{
    // Checked before asking, so nobody confirms a return that cannot start. Any status other than
    // "full" goes on to the question.
    if (invoice.returnStatus == u"full") {
        VSnackBar::show(this, QStringLiteral("تم ارتجاع هذه الفاتورة بالكامل — لا يمكن إنشاء مرتجع جديد"),
                        VSnackBarKind::error);
        co_return;
    }
    QPointer<PurchaseInvoiceListScreen> self(this);
    VConfirmOptions options;
    options.confirmLabel = tr(QStringLiteral("Confirm"), QStringLiteral("تأكيد"));
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.confirmColor = OrdersSwipe::panelColor;
    options.centredMessage = true;
    options.dsIcon = VIcons::exchange;
    auto asking = VConfirmDialog::show(
        this, QStringLiteral("تحويل الفاتورة #") + invoice.invoiceNumber + QStringLiteral(" إلى مرتجع مشتريات؟"),
        tr(QStringLiteral("Purchase Returns"), QStringLiteral("مرتجعات المشتريات")), options);
    const bool yes = co_await asking;
    // The screen is tested before anything else, since the router lookup below uses this.
    if (!self || !yes)
        co_return;
    // Here the invoice id travels in the map of the last argument, under purchase_invoice_id, and
    // not as a route parameter as in openInvoice.
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("purchase-return-create"), {}, {},
                                QVariantMap{{QStringLiteral("purchase_invoice_id"), invoice.id}});
}
