/*
 * Lists supplier payments in a QListView fed by SupplierPaymentListModel, with cards drawn through
 * a delegate that also handles swipes. applyFilter() passes a new filter to the button, the
 * presets, the chips and the model; changes in the model come back through refreshState(), which
 * picks the view and lays the rows out. Choosing a card opens its voucher, or a sheet when the
 * payment is unsent or has no voucher, while a swipe or context click asks to remove it. The sheet
 * and a completed removal are both followed by a model reload, because their writes can bypass the
 * table's change notices.
 */
#include "features/supplier_payments/ui/screens/supplier_payment_list_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_colors.h"
#include "core/utils/current_error.h"
#include "features/orders/ui/widgets/orders_swipe.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/supplier_payments/providers/supplier_payment_list_model.h"
#include "features/supplier_payments/ui/pending_payment_sheet.h"
#include "features/supplier_payments/ui/widgets/supplier_payment_card_delegate.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_active_chips.h"
#include "features/supplier_payments/ui/widgets/supplier_payments_filter_page.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/list_screen_bar.h"
#include "shared/filters/ui/list_screen_presets.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_card_cell.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QListView>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

#include <chrono>

namespace {
using namespace std::chrono_literals;

// The fill of the "Deleted" message; the colour below it is for the panel that a swipe uncovers.
constexpr QColor spDeletedColor = app_colors_detail::argb(0xFF22C55E);
constexpr QColor spSwipeColor = app_colors_detail::argb(0xFFEF4444);

// The list, the two grids and compact lines; no board.
const QList<ListViewMode> spOfferedModes{ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                         ListViewMode::compact};
} // namespace

// m_cards is built from *m_model, and members are initialised in the order the class declares
// them, so m_model has to be declared before m_cards.
SupplierPaymentListScreen::SupplierPaymentListScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>()),
      m_model(new SupplierPaymentListModel(scope, this)), m_cards(new SupplierPaymentCardDelegate(*m_model, this))
{
    setObjectName(QStringLiteral("supplierPaymentListScreen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // A preset is stored and applied as the filter's JSON, and applying one runs the same
    // applyFilter() as the chips and the sheet.
    m_presets = new ListScreenPresets(
        scope, QString::fromLatin1(screenKey), this,
        {
            .currentJson = [this] { return m_filter.toJson(); },
            .apply = [this](const QString &json) { applyFilter(SupplierPaymentsFilterState::fromJson(json)); },
        });
    m_strip = m_presets->strip();
    column->addWidget(m_strip);

    m_chips = new SupplierPaymentsActiveChips(scope, this);
    m_chips->onChanged = [this](SupplierPaymentsFilterState next) { applyFilter(std::move(next)); };
    column->addWidget(m_chips);

    m_list = new QListView(this);
    m_list->setObjectName(QStringLiteral("supplierPaymentCards"));
    m_list->setModel(m_model);
    VCardCell::setUpList(m_list);
    // Shared by click and keyboard activation. The pointer is used at once, and openPayment()
    // takes the payment by value, so a model reload during its waits can't leave it with a
    // dangling row.
    auto open = [this](const QModelIndex &index) {
        if (const SupplierPayment *payment = index.isValid() ? m_model->paymentAt(index.row()) : nullptr)
            (void)openPayment(*payment);
    };
    connect(m_list, &QListView::clicked, this, open);
    connect(m_list, &QListView::activated, this, open);
    // In the list layout a card swiped from the end towards the start asks to remove it; the card
    // leaves only once the removal is done.
    m_swipe = new OrdersSwipe(
        m_list, m_cards, [](int) { return true; }, this);
    m_swipe->setPanelLabel(QStringLiteral("Delete"), QStringLiteral("حذف"));
    m_swipe->setPanelLook(spSwipeColor, VIcons::trash);
    m_swipe->setCardInset(SupplierPaymentCardDelegate::gap / 2);
    // The swipe, not m_cards, is installed as the list's delegate; relayout() still sets the cell
    // size on m_cards.
    m_list->setItemDelegate(m_swipe);
    connect(m_swipe, &OrdersSwipe::swiped, this, [this](int row) {
        if (const SupplierPayment *payment = m_model->paymentAt(row))
            (void)confirmDelete(*payment);
    });
    // A long press (or the context click) offers the removal in every layout.
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    // The point comes in viewport coordinates, which is what indexAt() expects. A click on empty
    // space gives an invalid index and is ignored.
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const QModelIndex index = m_list->indexAt(at);
        if (const SupplierPayment *payment = index.isValid() ? m_model->paymentAt(index.row()) : nullptr)
            (void)confirmDelete(*payment);
    });

    m_listPage = new QWidget(this);
    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->addWidget(m_list);
    m_states = new VListStates(QStringLiteral("supplierPayments"), m_listPage, this);
    m_states->setOnRetry([this] { m_model->reload(); });
    m_states->emptyState()->setDsIcon(VIcons::cash);
    // The rows on screen stay until the new filter's first answer.
    m_states->setKeepsRowsWhileLoading(true);
    column->addWidget(m_states, 1);

    // Kept out of the column, and created after the states widget so that it stacks above the
    // list.
    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("supplierPaymentAddButton"));
    m_add->setTooltip(tr(QStringLiteral("New Payment"), QStringLiteral("دفعة جديدة")));
    m_add->setOnPressed([this] {
        if (Router *router = Router::of(this))
            (void)router->pushNamed(QStringLiteral("supplier-payment"));
    });

    auto *reload = new QShortcut(QKeySequence::Refresh, this);
    reload->setContext(Qt::WidgetWithChildrenShortcut);
    connect(reload, &QShortcut::activated, this, [this] { m_model->reload(); });

    // The model's changes reach the screen here; applyFilter() also calls refreshState() itself.
    VListStates::onChanges(m_model, this, &SupplierPaymentListScreen::refreshState);
    // A new view mode changes the geometry but not the rows, so the model isn't read again.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            relayout();
    });

    // Comes last because it uses the widgets built above. It is also what first hands the model a
    // filter; nothing else in the constructor asks for rows.
    applyFilter(SupplierPaymentsFilterState::empty());
}

SupplierPaymentListScreen::~SupplierPaymentListScreen() = default;

SavedFiltersController &SupplierPaymentListScreen::savedFilters() const
{
    return m_presets->controller();
}

QString SupplierPaymentListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *SupplierPaymentListScreen::buildAppBar()
{
    const ListScreenBar bar =
        ListScreenBar::build(this, tr(QStringLiteral("Supplier Payments"), QStringLiteral("دفعات الموردين")),
                             QStringLiteral("supplierPayments"), m_modes, QString::fromLatin1(screenKey),
                             spOfferedModes, [this] { (void)openFilterSheet(); });
    m_viewMode = bar.viewMode;
    m_filterAction = bar.filter;
    return bar.bar;
}

// Read from the store on each call, so the screen holds no copy that could fall out of step with
// it.
ListViewMode SupplierPaymentListScreen::viewMode() const
{
    return m_modes.mode(QString::fromLatin1(screenKey));
}

void SupplierPaymentListScreen::applyFilter(SupplierPaymentsFilterState filter)
{
    // Set before the model gets the filter: a change signal sent from within setFilter() would run
    // refreshState(), which reads m_filter to word the empty state.
    m_filter = std::move(filter);
    m_filterAction->setActiveCount(m_filter.activeCount());
    m_presets->setCurrent(m_filter.toJson(), !m_filter.isEmpty());
    m_chips->setFilter(m_filter);
    m_model->setFilter(m_filter);
    // Brings the view up to date even if setFilter() sent no signal.
    refreshState();
}

void SupplierPaymentListScreen::refreshState()
{
    const View view = m_states->follow(*m_model);
    // The title depends on the filter: without one there are no payments at all, with one there
    // are just no matches.
    if (view == View::empty) {
        m_states->emptyState()->setTitle(
            m_filter.isEmpty() ? tr(QStringLiteral("No payments found"), QStringLiteral("لا توجد دفعات"))
                               : tr(QStringLiteral("No matching results"), QStringLiteral("لا نتائج مطابقة")));
        return;
    }
    // Cells are laid out here only when the rows are on show; resizing, showing and a mode change
    // call relayout() directly.
    if (view == View::rows)
        relayout();
}

void SupplierPaymentListScreen::relayout()
{
    const ListViewMode mode = viewMode();
    // The swipe belongs to the single-column list; in the other modes the context menu is the way
    // to remove a payment.
    m_swipe->setEnabled(mode == ListViewMode::list);
    // The cell takes the width and mode passed to the callback, which need not be the mode asked
    // for.
    VCardCell::layOut(m_listPage, m_list, mode, SupplierPaymentCardDelegate::gap,
                      [this](int width, ListViewMode drawn) { m_cards->setCell(width, drawn); });
}

// The cell width follows from the page's width, so every resize needs a new layout.
void SupplierPaymentListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void SupplierPaymentListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A layout made before the screen was shown may have used a size that wasn't final.
    relayout();
}

// Takes the payment by value because the coroutine may outlive the model row it came from.
QCoro::Task<void> SupplierPaymentListScreen::openPayment(SupplierPayment payment)
{
    QPointer<SupplierPaymentListScreen> self(this);
    // Copied out before the payment is moved into the sheet below. A missing id becomes an empty
    // string, so one test covers both cases.
    const QString voucherId = payment.voucherId.value_or(QString());
    if (!payment.synced || voucherId.isEmpty()) {
        auto showing = showPendingPaymentSheet(m_scope, this, std::move(payment));
        co_await showing;
        // The sheet may have dropped the payment past the table's change notices.
        if (self)
            m_model->reload();
        co_return;
    }
    // The payment keeps the voucher's id as the server's store answered it; the voucher on this
    // device is the one of that local id, or the one the pull brought under that server id.
    auto finding = m_scope.appDatabase().rawSelect(
        QStringLiteral("SELECT id FROM vouchers WHERE id = ?1 OR server_id = ?1 ORDER BY id = ?1 DESC LIMIT 1"),
        {voucherId});
    const SqlRows found = co_await finding;
    if (!self)
        co_return;
    // With no match on this device the stored id itself goes to the detail page.
    const QString localId = found.empty() ? voucherId : found.front().text(u"id");
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), localId}});
}

// Asks first, then reverses a sent payment or drops an unsent one. The result is false when the
// user declines, the removal fails, or the screen closes while the question is open.
QCoro::Task<bool> SupplierPaymentListScreen::confirmDelete(SupplierPayment payment)
{
    QPointer<SupplierPaymentListScreen> self(this);
    // One flag picks both the wording and the repository call, so what the user agreed to is what
    // runs.
    const bool synced = payment.synced;
    VConfirmOptions options;
    options.confirmLabel = tr(QStringLiteral("Delete"), QStringLiteral("حذف"));
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.destructive = true;
    auto asking = VConfirmDialog::show(
        this,
        synced ? tr(QStringLiteral("A reversing voucher (Dr Cash / Cr AP) will be posted and the linked invoice "
                                   "balance updated. Manual JV required to undo."),
                    QStringLiteral("سيُنشَأ قيد معاكس (دائن ذمم موردين / مدين صندوق) ويُحدَّث رصيد الفاتورة "
                                   "المرتبطة تلقائياً. لا يمكن التراجع إلا بإنشاء قيد يدوي."))
               : tr(QStringLiteral("The local row will be removed and the push dropped from the queue."),
                    QStringLiteral("سيُحذف السجل محليّاً ولن يُرسَل للسيرفر.")),
        synced ? tr(QStringLiteral("Reverse payment voucher"), QStringLiteral("عكس سند الصرف"))
               : tr(QStringLiteral("Delete unsynced payment"), QStringLiteral("حذف الدفعة غير المُرسَلة")),
        options);
    const bool yes = co_await asking;
    if (!self || !yes)
        co_return false;
    auto &payments = m_scope.service<SupplierPaymentRepository>();
    QString failure;
    try {
        if (synced) {
            auto reversing = payments.reversePayment(payment.id);
            co_await reversing;
        } else {
            auto dropping = payments.deleteUnsent(payment.id);
            co_await dropping;
        }
    } catch (const SupplierPaymentException &e) {
        // The repository's own exception brings a message that is shown as it stands; anything
        // else gets the "Delete failed" prefix.
        failure = e.message();
    } catch (...) {
        failure =
            tr(QStringLiteral("Delete failed"), QStringLiteral("فشل الحذف")) + QStringLiteral(": ") + currentError();
    }
    // If the screen closed during the removal there is nothing to reload or show a message on, but
    // the caller still learns how it went.
    if (!self)
        co_return failure.isEmpty();
    if (!failure.isEmpty()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return false;
    }
    // The repository writes past the table's change notices; the list reads again now.
    m_model->reload();
    // show() may return null, so the bar is recoloured only when there is one.
    if (VSnackBar *bar = VSnackBar::show(this, tr(QStringLiteral("Deleted"), QStringLiteral("تم الحذف"))))
        bar->setFill(spDeletedColor);
    co_return true;
}

QCoro::Task<void> SupplierPaymentListScreen::openFilterSheet()
{
    QPointer<SupplierPaymentListScreen> self(this);
    auto answering = SupplierPaymentsFilterPage::show(this, m_scope, m_filter);
    std::optional<SupplierPaymentsFilterState> next = co_await answering;
    // No value means the filter page gave no new filter, and the current one stays.
    if (self && next)
        applyFilter(std::move(*next));
}

// Not a coroutine itself: it moves the preset on and returns the task of m_presets for the caller
// to await.
QCoro::Task<void> SupplierPaymentListScreen::applyPreset(SavedFilter preset)
{
    return m_presets->applyPreset(std::move(preset));
}

QCoro::Task<void> SupplierPaymentListScreen::openSaveSheet()
{
    return m_presets->openSaveSheet();
}

void SupplierPaymentListScreen::openManageSheet()
{
    m_presets->openManageSheet();
}
