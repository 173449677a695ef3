/*
 * Lists the returns of one kind as cards under a row of status chips, and opens the detail or the
 * create form through the router. ReturnListModel supplies the rows and the load status, from
 * which refreshState() lets VListStates choose the page to show. The chosen status is kept in the
 * ReturnListState service and not here: a chip writes it there, and the change signal brings it
 * back to refreshChips(). The card width lives in the delegate, so each change of the viewport's
 * width has to be passed on to it.
 */
#include "features/returns/ui/screens/return_list_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/theme/return_status_colors.h"
#include "features/returns/providers/return_list_model.h"
#include "features/returns/providers/return_list_state.h"
#include "features/returns/ui/widgets/return_card_delegate.h"
#include "features/vouchers/ui/widgets/voucher_filter_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_floating_add_button.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

// The widest the cards grow on a desktop window; the list stays centred beyond it.
constexpr int maxListWidth = 760;

// Holds route names, not visible texts. The pointers refer to string literals, which live as long
// as the program, so the struct can be returned by value.
struct KindTexts
{
    const char *createRoute;
    const char *detailRoute;
};

// The one place that ties a kind to its routes: openForm() takes createRoute and openReturn()
// takes detailRoute, such as "sales-return-detail" for a sales return.
KindTexts routesOf(ReturnKind kind)
{
    return kind == ReturnKind::sales ? KindTexts{"sales-return-create", "sales-return-detail"}
                                     : KindTexts{"purchase-return-create", "purchase-return-detail"};
}

} // namespace

// The delegate is built from *m_model, so m_model must be declared before m_cards in the class:
// members are initialised in declaration order, whatever the order written here.
ReturnListScreen::ReturnListScreen(AppScope &scope, ReturnKind kind, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_kind(kind), m_model(new ReturnListModel(scope, kind, this)),
      m_cards(new ReturnCardDelegate(*m_model, this))
{
    setObjectName(kind == ReturnKind::sales ? QStringLiteral("salesReturnListScreen")
                                            : QStringLiteral("purchaseReturnListScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    VScreenBar bar = buildScreenBar(this, titleFor(kind, this), QStringLiteral("returnListBack"),
                                    QStringLiteral("returnListTitle"));
    m_title = bar.title;
    column->addLayout(bar.row);
    column->addWidget(buildChips());
    column->addWidget(buildStates(), 1);

    // Left out of the column so that it can float over the list. It is created after the other
    // children, and Qt stacks later siblings on top.
    m_add = new VFloatingAddButton(this);
    m_add->setObjectName(QStringLiteral("returnAddButton"));
    m_add->setTooltip(kind == ReturnKind::sales
                          ? tr(QStringLiteral("Create Sales Return"), QStringLiteral("إنشاء مرتجع مبيعات"))
                          : tr(QStringLiteral("Create Purchase Return"), QStringLiteral("إنشاء مرتجع مشتريات")));
    m_add->setOnPressed([this] { openForm(); });

    auto *pull = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works only while the focus is on this screen or inside it, so it does not
    // act for other parts of the window.
    pull->setContext(Qt::WidgetWithChildrenShortcut);
    connect(pull, &QShortcut::activated, this, &ReturnListScreen::refresh);

    // Either a new load status or a reset of the rows can change which page fits, so both lead to
    // refreshState().
    connect(m_model, &ReturnListModel::statusChanged, this, &ReturnListScreen::refreshState);
    connect(m_model, &QAbstractItemModel::modelReset, this, &ReturnListScreen::refreshState);
    // The service keeps a filter for each kind and reports both through one signal, so changes for
    // the other kind are ignored.
    connect(&scope.service<ReturnListState>(), &ReturnListState::statusFilterChanged, this,
            [this](ReturnKind changed) {
                if (changed == m_kind)
                    refreshChips();
            });
    // The first pass is made by hand, since anything the model or the service signalled before
    // these connections was not heard. It needs the chips and pages built above.
    refreshChips();
    refreshState();
}

ReturnListScreen::~ReturnListScreen() = default;

// The detail screen uses this for its own bar too, so a change here renames both. The view
// supplies the language.
QString ReturnListScreen::titleFor(ReturnKind kind, const QWidget *view)
{
    return kind == ReturnKind::sales
               ? ResponsiveContext::localized(view, QStringLiteral("Sales Returns"), QStringLiteral("مرتجعات المبيعات"))
               : ResponsiveContext::localized(view, QStringLiteral("Purchase Returns"),
                                              QStringLiteral("مرتجعات المشتريات"));
}

QString ReturnListScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *ReturnListScreen::buildChips()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *row = new QWidget;
    row->setObjectName(QStringLiteral("returnStatusChips"));
    row->setAutoFillBackground(false);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(side, 0, side, 0);
    line->setSpacing(8);
    // Called only within this function, so it may capture by reference. The tap handler inside
    // outlives the function and therefore holds its own copy of the key.
    auto add = [&](const QString &key, const QString &label, std::optional<QColor> accent) {
        auto *chip = new VoucherFilterChip(
            label, accent,
            [this, key] {
                // A chip always sets its own value: the selected one tapped again changes nothing.
                m_scope.service<ReturnListState>().setStatusFilter(
                    m_kind, key == u"all" ? std::nullopt : std::optional<QString>(key));
            },
            row);
        chip->setObjectName(QStringLiteral("returnStatusChip:") + key);
        m_chips[key] = chip;
        line->addWidget(chip);
    };
    // Apart from "all", which the handler turns into no filter, a key goes to the filter
    // unchanged. It must therefore stay equal to the stored status, the same "draft" and
    // "approved" that the detail screen compares with; only the labels are free to change.
    add(QStringLiteral("all"), tr(QStringLiteral("View All"), QStringLiteral("عرض الكل")), std::nullopt);
    add(QStringLiteral("draft"), tr(QStringLiteral("Draft"), QStringLiteral("مسودة")), ReturnStatusColors::draft);
    add(QStringLiteral("approved"), tr(QStringLiteral("Approved"), QStringLiteral("معتمد")),
        ReturnStatusColors::approved);
    add(QStringLiteral("reversed"), tr(QStringLiteral("Reversed"), QStringLiteral("معكوس")),
        ReturnStatusColors::reversed);
    line->addStretch(1);

    // One row that scrolls sideways when the window is narrower than the chips.
    auto *area = new QScrollArea(this);
    area->setObjectName(QStringLiteral("returnStatusChipRow"));
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setWidget(row);
    // Measured after the chips are added, as an empty row would give too small a height. Both
    // scroll bars are off, so none of this height is lost to them.
    area->setFixedHeight(row->sizeHint().height());
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QWidget *ReturnListScreen::buildStates()
{
    const int side = int(ResponsiveContext::contentPadding(this));
    m_listPage = new QWidget(this);
    auto *listRow = new QHBoxLayout(m_listPage);
    listRow->setContentsMargins(side, 0, side, 0);
    m_list = new QListView(m_listPage);
    m_list->setObjectName(QStringLiteral("returnCards"));
    m_list->setModel(m_model);
    // A view takes ownership of neither its model nor its delegate; both are children of this
    // screen.
    m_list->setItemDelegate(m_cards);
    m_list->setViewMode(QListView::ListMode);
    // Lets the view measure one card and use that size for all, which holds only while the
    // delegate gives every row the same size.
    m_list->setUniformItemSizes(true);
    m_list->setSpacing(0);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Without tracking, Qt sends mouse moves only while a button is held, so the view could not
    // follow a pointer that merely hovers.
    m_list->setMouseTracking(true);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setCursor(Qt::PointingHandCursor);
    connect(m_list, &QListView::clicked, this, &ReturnListScreen::openReturn);
    connect(m_list, &QListView::activated, this, &ReturnListScreen::openReturn);
    listRow->setSpacing(0);
    // Under the title and the chips, from the same start edge, as wide as there is room up to
    // the cards' widest: a width kept from an earlier, wider window would hold the window wide.
    m_list->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_list->setMaximumWidth(maxListWidth);
    listRow->addWidget(m_list, 1, Qt::AlignLeading);
    // The cards are as wide as the viewport, which narrows when the scroll bar comes.
    m_list->viewport()->installEventFilter(this);

    // The pages sit in a holder of their own: the stack raises the page it shows, which must not
    // lift it over the floating add button.
    m_states = new VListStates(QStringLiteral("returnList"), m_listPage, this);
    m_states->setOnRetry([this] { m_model->refresh(); });
    m_states->emptyState()->setTitle(
        m_kind == ReturnKind::sales
            ? tr(QStringLiteral("No sales returns found"), QStringLiteral("لا توجد مرتجعات مبيعات"))
            : tr(QStringLiteral("No purchase returns found"), QStringLiteral("لا توجد مرتجعات مشتريات")));
    m_states->emptyState()->setDsIcon(VIcons::exchange);
    return m_states;
}

// Gives null for an unknown key. It uses find() because operator[] would insert a null chip, which
// refreshChips() would then dereference.
VoucherFilterChip *ReturnListScreen::statusChip(const QString &key) const
{
    const auto it = m_chips.find(key);
    return it == m_chips.end() ? nullptr : it->second;
}

// No filter is matched to the "all" chip, the reverse of what a tap on it does. With the filter at
// "approved" that chip is selected and the other three are cleared; a value without a chip would
// leave none selected.
void ReturnListScreen::refreshChips()
{
    const QString selected = m_scope.service<ReturnListState>().statusFilter(m_kind).value_or(QStringLiteral("all"));
    for (auto &[key, chip] : m_chips)
        chip->setSelected(key == selected);
}

void ReturnListScreen::refresh()
{
    m_model->refresh();
}

// Only the page with rows has cards to measure, so the layout is skipped for the others.
void ReturnListScreen::refreshState()
{
    if (m_states->follow(*m_model) == View::rows)
        relayout();
}

// The view keeps the item positions it has worked out and does not notice a new width in the
// delegate, so it is told to lay out again and repaint. The width never goes below 120: a viewport
// of 90 gives cards of 120, one of 700 gives 700.
void ReturnListScreen::relayout()
{
    m_cards->setWidth(std::max(120, m_list->viewport()->width()));
    m_list->doItemsLayout();
    m_list->viewport()->update();
}

bool ReturnListScreen::eventFilter(QObject *watched, QEvent *event)
{
    // The viewport can narrow while the screen keeps its size, which resizeEvent() would miss.
    // Comparing widths first skips changes of height alone, and stops a layout that itself resized
    // the viewport from being repeated for a width already in use.
    if (watched == m_list->viewport() && event->type() == QEvent::Resize &&
        m_cards->cellSize(m_list).width() != m_list->viewport()->width()) {
        m_cards->setWidth(std::max(120, m_list->viewport()->width()));
        m_list->doItemsLayout();
    }
    // The event is only observed and goes on to the viewport as usual.
    return QWidget::eventFilter(watched, event);
}

void ReturnListScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Layouts may not have settled while the screen was hidden, so the width is taken again once it is
// shown.
void ReturnListScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    relayout();
}

void ReturnListScreen::openReturn(const QModelIndex &index)
{
    const QString id = index.data(ReturnListModel::IdRole).toString();
    // An invalid index, or a row without an id, yields an empty string; there is then no return to
    // open.
    if (id.isEmpty())
        return;
    // Without a router above this widget the tap does nothing. The id travels as a named route
    // parameter, and the push result is not needed.
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QString::fromLatin1(routesOf(m_kind).detailRoute), {{QStringLiteral("id"), id}});
}

// The create route gets no parameters, so the kind is carried by the route name alone.
void ReturnListScreen::openForm()
{
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QString::fromLatin1(routesOf(m_kind).createRoute));
}
