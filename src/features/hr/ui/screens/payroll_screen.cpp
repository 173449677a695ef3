/*
 * Shows the payrolls as a grid of cards and lets the user start a new one. A WatchedRows list
 * pulls rows from the repository; each changed signal runs refresh, which picks the view to show
 * and, when there are rows, tells the grid how many cards to have. The grid then builds its cards
 * by reading the list by index. Generating goes from the dialog through generate, which awaits the
 * repository and then opens the new payroll's detail route.
 */
#include "features/hr/ui/screens/payroll_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/ui/widgets/payroll_card.h"
#include "features/hr/ui/widgets/payroll_generate_dialog.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/adaptive_item_grid.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

PayrollScreen::PayrollScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("payrollScreen"));
    const int side = int(ResponsiveContext::contentPadding(this));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    VScreenBar bar = buildScreenBar(this, words("Payroll", "كشف الرواتب"), QStringLiteral("payrollBack"),
                                    QStringLiteral("payrollTitle"));
    ListViewModeStore &modes = scope.service<ListViewModeStore>();
    // The grid below gets the same store and screenKey. Nothing else here links this button to the
    // grid's layout, so the two keys must stay equal.
    auto *viewMode = new ListViewModeAction(
        modes, QString::fromLatin1(screenKey),
        {ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3, ListViewMode::compact}, this);
    viewMode->setObjectName(QStringLiteral("payrollViewMode"));
    bar.row->addWidget(viewMode);
    column->addLayout(bar.row);

    // The builder reads m_list when it runs, not when it is created. m_list is still null here, so
    // the grid must not be given items before the end of the constructor.
    m_grid = new AdaptiveItemGrid(
        modes, QString::fromLatin1(screenKey),
        [this](int index, QWidget *parent) -> QWidget * {
            // An index outside the current rows gives a blank widget instead of a read past the
            // end: with 3 rows, 0 to 2 make cards and 3 makes a blank.
            if (index < 0 || std::size_t(index) >= m_list->rows().size())
                return new QWidget(parent);
            // The id is copied so that a tap opens the payroll the card was built for, even if the
            // rows have changed or moved since.
            const QString id = m_list->rows()[std::size_t(index)].id;
            return new PayrollCard(
                m_list->rows()[std::size_t(index)],
                [this, id] {
                    if (Router *router = Router::of(this))
                        (void)router->pushNamed(QStringLiteral("hr-payroll-detail"), {{QStringLiteral("id"), id}});
                },
                parent);
        },
        QMargins(side, 12, side, 80), this);
    m_grid->setObjectName(QStringLiteral("payrollGrid"));
    m_grid->setGridAspectRatio(2.2);

    m_states = new VListStates(QStringLiteral("payroll"), m_grid, this);
    m_states->emptyState()->setTitle(words("No payrolls found", "لا توجد كشوف رواتب"));
    m_states->emptyState()->setDsIcon(VIcons::cash);
    m_states->emptyState()->setTone(VEmptyTone::neutral);
    m_states->emptyState()->setActionLabel(words("Generate Payroll", "إنشاء كشف الرواتب"));
    m_states->emptyState()->setOnAction([this] { showGenerateDialog(); });
    m_states->setOnRetry([this] { m_list->restart(); });
    column->addWidget(m_states, 1);

    auto *footer = new QHBoxLayout;
    footer->setContentsMargins(side, 0, side, side);
    footer->addStretch(1);
    m_generate = new VButton(words("Generate Payroll", "إنشاء كشف الرواتب"), VButtonVariant::primary, VButtonSize::md, this);
    m_generate->setObjectName(QStringLiteral("payrollGenerate"));
    m_generate->setDsIcon(VIcons::plus);
    m_generate->setOnPressed([this] { showGenerateDialog(); });
    footer->addWidget(m_generate);
    column->addLayout(footer);
    // The watch callback holds scope by reference, as m_scope does, so the scope must outlive this
    // screen and the list it owns.
    m_list = new WatchedRows<Payroll>(
        [&scope](WatchedRows<Payroll>::Rows onRows, WatchedRows<Payroll>::Failure onError) {
            return scope.service<PayrollRepository>().watchAll(std::move(onRows), std::move(onError));
        },
        this);
    connect(m_list, &WatchedRowsBase::changed, this, &PayrollScreen::refresh);
    // Shows the list's present state without waiting for the first changed signal. It has to come
    // last, since refresh dereferences m_states, m_list and m_grid.
    refresh();
}

PayrollScreen::~PayrollScreen() = default;

QString PayrollScreen::words(const char *english, const char *arabic) const
{
    return ResponsiveContext::localized(this, QString::fromUtf8(english), QString::fromUtf8(arabic));
}

// The count goes to the grid only when show answers with the rows view. In other views the grid
// keeps its former count, which is one way an index can pass the end of the rows.
void PayrollScreen::refresh()
{
    if (m_states->show(m_list->status(), int(m_list->rows().size()), ResponsiveContext::failureText(this, m_list->error())) == View::rows)
        m_grid->setItemCount(int(m_list->rows().size()));
}

void PayrollScreen::showGenerateDialog()
{
    QPointer<PayrollScreen> self(this);
    // m_today is called at each opening, so the starting day is current even if the screen has
    // been open overnight. An empty function given to setToday would throw here.
    PayrollGenerateDialog::open(this, m_today(), [self](int month, int year) {
        if (self)
            (void)self->generate(month, year);
    });
}

QCoro::Task<void> PayrollScreen::generate(int month, int year)
{
    // The screen can be destroyed while the repository works. The coroutine goes on regardless, so
    // members are touched after the await only once self is known to be alive.
    QPointer<PayrollScreen> self(this);
    QString id;
    QString failure;
    try {
        auto generating = m_scope.service<PayrollRepository>().generatePayroll(month, year);
        id = co_await generating;
    } catch (...) {
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    // A null string means nothing was thrown. An empty but non-null message would still count as a
    // failure.
    if (!failure.isNull()) {
        VSnackBar::show(this, failure, VSnackBarKind::error);
        co_return;
    }
    VSnackBar::show(this, words("Payroll generated successfully", "تم إنشاء كشف الرواتب بنجاح"));
    // Without a router the payroll is still made and the message still shown; only the move to its
    // detail is left out.
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("hr-payroll-detail"), {{QStringLiteral("id"), id}});
}
