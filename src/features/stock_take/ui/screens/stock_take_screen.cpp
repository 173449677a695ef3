/*
 * Shows the stock takes as a grid of cards with a status filter, an add button and deletion after
 * a confirmation. The list model drives the page: its signals lead to refreshState(), which picks
 * what to show and gives the grid its item count, and the grid then asks the builder callback for
 * cards. The filter menu writes to the shared StockTakeListState and does not touch the grid
 * itself. Taps go through open(), which chooses the next route by status, and delete requests
 * through the coroutine confirmDelete().
 */
#include "features/stock_take/ui/screens/stock_take_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "features/stock_take/data/stock_take_repository.h"
#include "features/stock_take/providers/stock_take_list_model.h"
#include "features/stock_take/providers/stock_take_list_state.h"
#include "features/stock_take/ui/widgets/stock_take_card.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// Room under the last card for the floating add button.
constexpr int roomForAddButton = 80;

} // namespace

// Builds the top bar, the filter menu, the grid with its states and the add button. The model
// signals are connected last, once the widgets that refreshState() uses exist.
StockTakeScreen::StockTakeScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_model(new StockTakeListModel(scope, this))
{
    setObjectName(QStringLiteral("stockTakeScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    VScreenBar bar = buildScreenBar(this, tr(QStringLiteral("Stock Take"), QStringLiteral("الجرد")),
                                    QStringLiteral("stockTakeBack"), QStringLiteral("stockTakeTitle"));
    m_title = bar.title;
    // The view mode button and the grid below receive the same store and the same screen key. Keep
    // both equal, or the button would change a setting that the grid does not read.
    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    m_viewMode = new ListViewModeAction(
        modes, QString::fromLatin1(screenKey),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    m_viewMode->setObjectName(QStringLiteral("stockTakeViewMode"));
    bar.row->addWidget(m_viewMode);
    m_filter = new VIconButton(VIcons::filter, tr(QStringLiteral("Filter by Status"), QStringLiteral("تصفية حسب الحالة")),
                               VButtonVariant::ghost, this);
    m_filter->setObjectName(QStringLiteral("stockTakeFilter"));
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("stockTakeFilterMenu"));
    // Apart from "all", the keys are status values; open() and the card builder compare against
    // the same spelling.
    const struct
    {
        const char *key;
        QString label;
    } entries[] = {
        {"all", tr(QStringLiteral("All"), QStringLiteral("الكل"))},
        {"in_progress", tr(QStringLiteral("In Progress"), QStringLiteral("قيد التنفيذ"))},
        {"completed", tr(QStringLiteral("Completed"), QStringLiteral("مكتمل"))},
        {"cancelled", tr(QStringLiteral("Cancelled"), QStringLiteral("ملغي"))},
    };
    for (const auto &entry : entries) {
        QAction *action = m_menu->addAction(entry.label);
        const QString key = QString::fromLatin1(entry.key);
        action->setObjectName(QStringLiteral("stockTakeFilter:") + key);
        connect(action, &QAction::triggered, this, [this, key] {
            // "all" is a menu key and not a status, so it is passed on as no filter; the other
            // keys are passed as they are.
            m_scope.service<StockTakeListState>().setStatusFilter(key == u"all" ? std::nullopt
                                                                                : std::optional<QString>(key));
        });
    }
    // Opens the menu under the button, inside the window. Left to right, the menu's width is
    // subtracted so that right edges line up: a button ending at x 800 and a menu 160 wide give x
    // 640. Right to left, the button's left corner is used unchanged. The size is read at each
    // press.
    m_filter->setOnPressed([this] {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QPoint corner = rtl ? m_filter->rect().bottomLeft() : m_filter->rect().bottomRight();
        m_menu->popup(m_filter->mapToGlobal(corner) - QPoint(rtl ? 0 : m_menu->sizeHint().width(), 0));
    });
    bar.row->addWidget(m_filter);
    column->addLayout(bar.row);

    m_grid = new AdaptiveItemGrid(
        modes, QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            const StockTake *take = m_model->takeAt(index);
            // An index without a stock take still has to yield a widget, so an empty one stands
            // in.
            if (!take)
                return new QWidget(parent);
            // Copied because the callbacks run later, when the pointer into the model may no
            // longer be valid.
            const QString id = take->id;
            const QString reference = take->reference;
            const QString status = take->status;
            // The tap handler looks the row up by id at the moment of the tap. A card built for
            // row 3 still opens its own stock take after a new one on top has moved it to row 4.
            // Completed stock takes get an empty function in place of a delete handler.
            return new StockTakeCard(
                *take, [this, id] { open(m_model->rowOf(id)); },
                status == u"completed" ? std::function<void()>() : [this, id, reference] { confirmDelete(id, reference); },
                parent);
        },
        QMargins(side, 12, side, roomForAddButton), this);
    m_grid->setObjectName(QStringLiteral("stockTakeGrid"));
    m_grid->setGridAspectRatio(2.6);

    m_states = new VListStates(QStringLiteral("stockTake"), m_grid, this);
    m_states->emptyState()->setTitle(tr(QStringLiteral("No stock takes found"), QStringLiteral("لا يوجد جرد")));
    m_states->emptyState()->setDsIcon(VIcons::inventory);
    column->addWidget(m_states, 1);

    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("stockTakeAdd"));
    m_add->setTooltip(tr(QStringLiteral("New Stock Take"), QStringLiteral("جرد جديد")));
    m_add->setOnPressed([this] {
        if (Router *router = Router::of(this))
            (void)router->pushNamed(QStringLiteral("stock-take-new"));
    });

    // Status changes, full resets and changes within rows all lead to the same refresh.
    connect(m_model, &StockTakeListModel::statusChanged, this, &StockTakeScreen::refreshState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &StockTakeScreen::refreshState);
    connect(m_model, &QAbstractItemModel::dataChanged, this, &StockTakeScreen::refreshState);
    // Sets the first state by hand, since the model may have changed before the signals were
    // connected.
    refreshState();
}

StockTakeScreen::~StockTakeScreen() = default;

QString StockTakeScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// follow() chooses the visible state from the model. The grid's count is updated just when rows
// are shown, so in other states it keeps its old count.
void StockTakeScreen::refreshState()
{
    if (m_states->follow(*m_model) == View::rows)
        m_grid->setItemCount(m_model->rowCount());
}

// A completed stock take leads to its report and one in progress to its count. Any other status,
// such as cancelled, opens nothing, and neither does a row without a stock take or a screen
// without a router.
void StockTakeScreen::open(int row)
{
    const StockTake *take = m_model->takeAt(row);
    Router *router = Router::of(this);
    if (!take || !router)
        return;
    if (take->status == u"completed")
        (void)router->pushNamed(QStringLiteral("stock-take-report"), {{QStringLiteral("id"), take->id}});
    else if (take->status == u"in_progress")
        (void)router->pushNamed(QStringLiteral("stock-take-count"), {{QStringLiteral("id"), take->id}});
}

// Id and reference are taken by value: the coroutine keeps its own copies, which it needs after
// the dialog closes, when the card and its callback may be gone.
QCoro::Task<void> StockTakeScreen::confirmDelete(QString id, QString reference)
{
    QPointer<StockTakeScreen> self(this);
    VConfirmOptions options;
    options.confirmLabel = tr(QStringLiteral("Delete"), QStringLiteral("حذف"));
    options.cancelLabel = tr(QStringLiteral("Cancel"), QStringLiteral("إلغاء"));
    options.destructive = true;
    options.confirmColor = StockTakeColors::deleteConfirm;
    const QString question = tr(QStringLiteral("Do you want to delete this stock take?"),
                                QStringLiteral("هل تريد حذف هذا الجرد؟")) +
                             QStringLiteral("\n\n") + reference;
    auto asking = VConfirmDialog::show(this, question, tr(QStringLiteral("Delete"), QStringLiteral("حذف")), options);
    const bool yes = co_await asking;
    // The screen may be closed while the question is open, so self is checked along with the
    // answer before m_scope is used.
    if (!yes || !self)
        co_return;
    QString failure;
    try {
        // Deletes by id and not by row, so changes to the list while the dialog was open cannot
        // redirect it to another stock take.
        auto deleting = m_scope.service<StockTakeRepository>().deleteStockTake(id);
        co_await deleting;
    } catch (const std::exception &e) {
        failure = ResponsiveContext::failureText(self, e);
    }
    // Checked a second time because the delete is another wait in which the screen can go away,
    // and the snack bar needs it.
    if (!self)
        co_return;
    if (failure.isEmpty())
        VSnackBar::show(this, tr(QStringLiteral("Stock take cancelled"), QStringLiteral("تم إلغاء الجرد")));
    else
        VSnackBar::show(this, tr(QStringLiteral("Error"), QStringLiteral("خطأ")) + QStringLiteral(": ") + failure,
                        VSnackBarKind::error);
}
