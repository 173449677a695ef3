/*
 * Shows one payroll from two sources: its row, read once by load(), and its lines, watched for
 * changes. Each source stores its result and calls refresh(), which chooses between a message page
 * and the content page and rebuilds the figures, the action button and the cards from the stored
 * state. Approving and paying share one path, act(), which asks, runs the repository call and
 * reads the row again, since nothing else here would notice its new status.
 */
#include "features/hr/ui/screens/payroll_detail_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/hr/ui/widgets/payroll_colors.h"
#include "features/hr/ui/widgets/payroll_figure.h"
#include "features/hr/ui/widgets/payroll_item_card.h"
#include "features/hr/ui/widgets/payroll_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

// A bold figure over its small label, both in the tile's colour.
QWidget *summaryTile(const QString &label, const QColor &color, VText **value, const QString &name, QWidget *parent)
{
    // The number label is handed back through the out pointer so that refresh() can fill it later;
    // the tile stays its parent. It is kept left to right so a figure reads the same in an Arabic
    // layout.
    const AppTheme &theme = AppTheme::of(parent);
    auto *tile = new QWidget(parent);
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    *value = new VText(QString(), theme.textTheme.titleMedium.withWeight(700).withColor(color), tile);
    (*value)->setObjectName(name);
    (*value)->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(*value, 0, Qt::AlignHCenter);
    column->addWidget(new VText(label, theme.textTheme.labelSmall.withColor(color), tile), 0, Qt::AlignHCenter);
    return tile;
}

} // namespace

PayrollDetailScreen::PayrollDetailScreen(AppScope &scope, QString payrollId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(payrollId))
{
    setObjectName(QStringLiteral("payrollDetailScreen"));
    const AppTheme &theme = AppTheme::of(this);
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, words("Payroll Detail", "تفاصيل كشف الرواتب"),
                                    QStringLiteral("payrollDetailBack"), QStringLiteral("payrollDetailTitle"));
    column->addLayout(bar.row);

    // A stacked layout makes the first widget added its current one, so the message page is what
    // shows until refresh() decides otherwise.
    m_pages = new QStackedLayout;
    m_message = new VText(QString(), theme.textTheme.bodyMedium, this);
    m_message->setObjectName(QStringLiteral("payrollDetailMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_message);

    m_content = new QWidget(this);
    auto *content = new QVBoxLayout(m_content);
    content->setContentsMargins(0, 0, 0, 0);
    content->setSpacing(12);
    auto *band = new QWidget(m_content);
    band->setObjectName(QStringLiteral("payrollDetailHeader"));
    auto *bandColumn = new QVBoxLayout(band);
    bandColumn->setContentsMargins(side, 12, side, 12);
    bandColumn->setSpacing(12);
    auto *titleRow = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    m_period = new VText(QString(), theme.textTheme.headlineSmall.withWeight(700), band);
    m_period->setObjectName(QStringLiteral("payrollDetailPeriod"));
    titles->addWidget(m_period);
    m_reference = new VText(QString(), theme.textTheme.bodySmall.withColor(theme.mode.text2), band);
    m_reference->setObjectName(QStringLiteral("payrollDetailReference"));
    titles->addWidget(m_reference);
    titleRow->addLayout(titles, 1);
    // The empty label and the draft tone are placeholders; refresh() sets both from the payroll's
    // status before the content page is shown.
    m_badge = new VStatusBadge(QString(), VBadgeStatus::draft, std::nullopt, band);
    m_badge->setObjectName(QStringLiteral("payrollDetailStatus"));
    titleRow->addWidget(m_badge, 0, Qt::AlignTop);
    bandColumn->addLayout(titleRow);
    auto *tiles = new QHBoxLayout;
    tiles->addWidget(summaryTile(words("Total Payroll", "إجمالي الرواتب"), theme.colorScheme.primary, &m_total,
                                 QStringLiteral("payrollDetailTotal"), band),
                     1);
    tiles->addWidget(summaryTile(words("Paid", "مدفوع"), PayrollColors::paid, &m_paid, QStringLiteral("payrollDetailPaid"),
                                 band),
                     1);
    tiles->addWidget(summaryTile(words("Pending", "قيد الانتظار"), PayrollColors::pending, &m_pending,
                                 QStringLiteral("payrollDetailPending"), band),
                     1);
    bandColumn->addLayout(tiles);
    content->addWidget(band);

    // A fixed place for the one action the status allows. The button itself is made and removed by
    // refresh(), so the slot can be hidden without disturbing the rest of the column.
    m_actionSlot = new QWidget(m_content);
    auto *slot = new QHBoxLayout(m_actionSlot);
    slot->setContentsMargins(side, 0, side, 0);
    content->addWidget(m_actionSlot);

    m_grid = new AdaptiveItemGrid(
        scope.service<ListViewModeStore>(), QStringLiteral("payroll_items"),
        [this](int index, QWidget *parent) -> QWidget * {
            if (index < 0 || std::size_t(index) >= m_items.size() || !m_payroll)
                return new QWidget(parent);
            // The builder copies the two ids for the callbacks, because this reference into
            // m_items is no longer valid once the watch delivers new rows.
            const PayrollItemWithEmployee &entry = m_items[std::size_t(index)];
            const QString itemId = entry.item.id;
            const QString contactId = entry.item.contactId;
            return new PayrollItemCard(
                entry, m_payroll->status, [this, itemId] { (void)markItemPaid(itemId); },
                [this, contactId] {
                    if (Router *router = Router::of(this))
                        (void)router->pushNamed(QStringLiteral("hr-payslip"), {{QStringLiteral("payrollId"), m_id},
                                                                               {QStringLiteral("contactId"), contactId}});
                },
                parent);
        },
        QMargins(side, 0, side, side), m_content);
    m_grid->setObjectName(QStringLiteral("payrollItemGrid"));
    // The lines are held to a list here, and this screen offers no control to change the mode.
    m_grid->setFixedMode(ListViewMode::list);
    content->addWidget(m_grid, 1);
    m_pages->addWidget(m_content);
    column->addLayout(m_pages, 1);

    // Stays on the message page until both the row and the lines have arrived.
    m_message->setText(QStringLiteral("…"));
    // Started after the widgets exist, since its callbacks end in refresh(). The watch and load()
    // run independently, and whichever finishes last is the one that brings up the content.
    m_itemsWatch = scope.service<PayrollRepository>().watchItems(
        m_id,
        [this](const std::vector<PayrollItemWithEmployee> &rows) {
            m_items = rows;
            m_itemsLoaded = true;
            refresh();
        },
        [this](const QString &error) {
            m_failure = error;
            refresh();
        });
    (void)load();
}

// Defaulted here rather than in the class body, where the members' full types are included.
PayrollDetailScreen::~PayrollDetailScreen() = default;

QString PayrollDetailScreen::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(this, QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// Reads the payroll row, at construction and again after each successful action. The screen may be
// closed during the read, so nothing is stored until the guarded pointer has been tested.
QCoro::Task<void> PayrollDetailScreen::load()
{
    QPointer<PayrollDetailScreen> self(this);
    std::optional<Payroll> payroll;
    QString failure;
    try {
        auto reading = m_scope.service<PayrollRepository>().getById(m_id);
        payroll = co_await reading;
    } catch (...) {
        // No exception is passed on, so this has to run inside the handler, while the exception is
        // still the current one.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    m_payroll = std::move(payroll);
    // A null string means the read succeeded. It is not copied over, so an error already reported
    // by the lines' watch stays.
    if (!failure.isNull())
        m_failure = failure;
    // Set after a failure too: it says that the read has ended, not that a payroll was found.
    m_loaded = true;
    refresh();
}

// Rebuilds the page from the stored state, so it can be called by either source in any order. The
// tests run from the strongest reason not to show content to the weakest: a failure, a source
// still to come, a row that does not exist.
void PayrollDetailScreen::refresh()
{
    if (!m_failure.isEmpty()) {
        m_message->setText(ResponsiveContext::failureText(this, m_failure));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    // The message still holds the ellipsis from the constructor. Both flags stay true once set, so
    // a later reload keeps the content on screen while it runs.
    if (!m_loaded || !m_itemsLoaded) {
        m_pages->setCurrentWidget(m_message);
        return;
    }
    // The read ended without an error but found no row for this id.
    if (!m_payroll) {
        m_message->setText(words("No data available", "لا توجد بيانات"));
        m_pages->setCurrentWidget(m_message);
        return;
    }
    m_period->setText(PayrollLabels::period(int(m_payroll->month), int(m_payroll->year)));
    m_reference->setText(m_payroll->reference);
    const PayrollLabels::Badge badge = PayrollLabels::payrollStatus(this, m_payroll->status);
    m_badge->setLabel(badge.label);
    m_badge->setStatus(badge.tone);
    // What the listed lines pay, which the stored total of a pulled payroll need not be.
    double total = 0;
    int paid = 0;
    // Three lines of 1000, 1200 and 800 with the first one paid give a total of 3000, 1 paid and 2
    // pending. The total counts paid and unpaid lines alike.
    for (const PayrollItemWithEmployee &entry : m_items) {
        total += entry.item.netSalary;
        paid += entry.item.status == u"paid" ? 1 : 0;
    }
    // Every line that is not paid counts as pending, whatever its status says.
    const int pending = int(m_items.size()) - paid;
    m_total->setText(Formatters::amount(total));
    m_paid->setText(QString::number(paid));
    m_pending->setText(QString::number(pending));

    // The old button goes first, since the new status may call for another one or none. Deleting
    // it also takes it out of the slot's layout, and deleting null does nothing.
    delete m_action;
    m_action = nullptr;
    // A draft can be approved, and an approved payroll can be paid while lines are pending. With 5
    // of 5 lines paid, or in any other status, no button is made and the slot is hidden.
    if (m_payroll->status == u"draft") {
        m_action = new VButton(words("Approve Payroll", "اعتماد كشف الرواتب"), VButtonVariant::primary, VButtonSize::md,
                               m_actionSlot);
        m_action->setObjectName(QStringLiteral("payrollApprove"));
        m_action->setDsIcon(VIcons::check);
        m_action->setOnPressed([this] { (void)approvePayroll(); });
    } else if (m_payroll->status == u"approved" && pending > 0) {
        m_action = new VButton(words("Mark as Paid", "تأكيد الدفع"), VButtonVariant::primary, VButtonSize::md,
                               m_actionSlot);
        m_action->setObjectName(QStringLiteral("payrollPayAll"));
        m_action->setDsIcon(VIcons::cash);
        m_action->setOnPressed([this] { (void)markAllPaid(); });
    }
    if (m_action) {
        m_action->setFullWidth(true);
        m_actionSlot->layout()->addWidget(m_action);
    }
    m_actionSlot->setVisible(m_action != nullptr);
    // Going through zero makes the grid build its cards again. A line can turn paid, or the
    // payroll approved, with the number of lines unchanged, and each card takes both when it is
    // built.
    m_grid->setItemCount(0);
    m_grid->setItemCount(int(m_items.size()));
    m_pages->setCurrentWidget(m_content);
}

// The shared course of every action: confirm, run, report a failure or reload and report success.
// The texts and the action are taken by value so that they live in the coroutine through each
// wait.
QCoro::Task<void> PayrollDetailScreen::act(QString title, QString question, QString success,
                                           std::function<QCoro::Task<void>()> action)
{
    QPointer<PayrollDetailScreen> self(this);
    auto asking = VConfirmDialog::show(this, question, title);
    const bool yes = co_await asking;
    // A refusal ends here before the action is called, and so does a screen closed while the
    // question was open.
    if (!yes || !self)
        co_return;
    QString failure;
    try {
        auto acting = action();
        co_await acting;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    // The action has already run by now; with the screen gone there is just nobody left to tell.
    if (!self)
        co_return;
    // After a failure the row is not read again, and the page keeps what it showed.
    if (!failure.isNull()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return;
    }
    // The payroll row is read once; the lines follow by themselves.
    auto reloading = load();
    co_await reloading;
    if (self)
        VSnackBar::show(this, success);
}

QCoro::Task<void> PayrollDetailScreen::approvePayroll()
{
    PayrollRepository &payrolls = m_scope.service<PayrollRepository>();
    // The action captures the id and the repository instead of the screen, so the repository call
    // needs no member of a widget that may be closed while it runs.
    const QString id = m_id;
    auto acting = act(words("Approve Payroll", "اعتماد كشف الرواتب"),
                      words("Are you sure you want to approve this payroll?", "هل أنت متأكد من اعتماد كشف الرواتب هذا؟"),
                      words("Payroll approved successfully", "تم اعتماد كشف الرواتب بنجاح"),
                      [&payrolls, id] { return payrolls.approvePayroll(id); });
    co_await acting;
}

// Offered by refresh() for an approved payroll with pending lines. One repository call covers the
// whole payroll, under a single confirmation.
QCoro::Task<void> PayrollDetailScreen::markAllPaid()
{
    PayrollRepository &payrolls = m_scope.service<PayrollRepository>();
    const QString id = m_id;
    auto acting = act(words("Mark as Paid", "تأكيد الدفع"),
                      words("Are you sure you want to mark this as paid?", "هل أنت متأكد من تأكيد الدفع؟"),
                      words("Marked as paid successfully", "تم تأكيد الدفع بنجاح"),
                      [&payrolls, id] { return payrolls.markAllPaid(id); });
    co_await acting;
}

// Started from a line's card. The id is taken by value because the refresh that follows the action
// replaces that card, and the coroutine must not depend on it.
QCoro::Task<void> PayrollDetailScreen::markItemPaid(QString itemId)
{
    PayrollRepository &payrolls = m_scope.service<PayrollRepository>();
    auto acting = act(words("Mark as Paid", "تأكيد الدفع"),
                      words("Are you sure you want to mark this as paid?", "هل أنت متأكد من تأكيد الدفع؟"),
                      words("Marked as paid successfully", "تم تأكيد الدفع بنجاح"),
                      [&payrolls, itemId] { return payrolls.markItemPaid(itemId); });
    co_await acting;
}
