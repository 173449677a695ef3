/*
 * Shows the trial balance as a balance strip over a table of accounts, rebuilt from nothing for
 * each set of figures. The constructor lays out the frame and an empty column, then creates the
 * source, which is given the request, the parser and showFigures() as the place to deliver. The
 * chosen period lives in ReportState, where the range buttons and the server request both find it.
 */
#include "features/reports/ui/screens/trial_balance_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/trial_balance_repository.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/providers/trial_balance_figures.h"
#include "features/reports/ui/widgets/local_report_source.h"
#include "features/reports/ui/widgets/report_blocks.h"
#include "features/reports/ui/widgets/report_period.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

TrialBalanceScreen::TrialBalanceScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("trialBalanceScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new LocalReportFrame(tr(u"Trial Balance"_qs, u"ميزان المراجعة"_qs), u"trialBalance"_qs, this);
    outer->addWidget(m_frame);
    ReportState &state = scope.service<ReportState>();
    const ReportPeriod::RangeActions actions =
        ReportPeriod::addRangeActions(m_frame, state.trialBalanceDates(), u"trialBalance"_qs);
    m_range = actions.range;
    m_clear = actions.clear;

    // Created without a parent; setContent() below hands it to the frame.
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    const int side = int(ResponsiveContext::contentPadding(this));
    m_column->setContentsMargins(side, 12, side, 0);
    m_column->setSpacing(12);
    m_frame->setContent(m_content);

    // Created last, because showFigures() fills m_content and m_column and these must exist before
    // any figures are delivered. The request reads the filter when it is called, not now, so a
    // period picked later is used without setting the source up again.
    m_source = std::make_unique<LocalReportSource<TrialBalanceData>>(
        scope, m_frame, state.kept<TrialBalanceFigures>(),
        [&state](ServerReportClient &client) { return client.trialBalance(state.trialBalanceDates().filter()); },
        &TrialBalanceRepository::parseServerResponse, [this](const TrialBalanceData &data) { showFigures(data); });
}

// Defined here because the header only declares LocalReportSource, and the unique_ptr needs the
// complete type to delete it.
TrialBalanceScreen::~TrialBalanceScreen() = default;

void TrialBalanceScreen::showFigures(const TrialBalanceData &data)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // Everything from the previous figures leaves the column first. m_table is nulled with it, so
    // table() does not hand out the old table when the new figures have no entries.
    clearLayoutLater(m_column);
    m_table = nullptr;
    if (data.entries.empty()) {
        // Equal stretches above and below keep the note in the middle of the height.
        m_column->addStretch(1);
        m_column->addWidget(ReportBlocks::emptyNote(m_content, tr(u"No data available"_qs, u"لا توجد بيانات"_qs)), 0,
                            Qt::AlignHCenter);
        m_column->addStretch(1);
        return;
    }
    // The difference is debit less credit: 500.00 against 480.00 gives 20.00, and it turns
    // negative when the credits are larger. Whether the books balance is taken from the data, not
    // worked out from this difference.
    m_column->addWidget(ReportBlocks::balanceStrip(
        m_content, data.isBalanced, data.totalDebit - data.totalCredit,
        {tr(u"Total Debit"_qs, u"إجمالي المدين"_qs) + u": "_qs + ReportBlocks::amount(data.totalDebit),
         tr(u"Total Credit"_qs, u"إجمالي الدائن"_qs) + u": "_qs + ReportBlocks::amount(data.totalCredit)}));
    const bool rtl = ResponsiveContext::isRtl(this);
    // One row more than there are entries, for the totals: three accounts make four rows, with the
    // totals in row 3.
    m_table = new QTableWidget(int(data.entries.size()) + 1, 4, m_content);
    m_table->setObjectName(QStringLiteral("trialBalanceTable"));
    m_table->setHorizontalHeaderLabels({tr(u"Account Code"_qs, u"رمز الحساب"_qs),
                                        tr(u"Account Name"_qs, u"اسم الحساب"_qs), tr(u"Debit"_qs, u"مدين"_qs),
                                        tr(u"Credit"_qs, u"دائن"_qs)});
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    QFont bold = m_table->horizontalHeader()->font();
    bold.setBold(true);
    m_table->horizontalHeader()->setFont(bold);
    // Puts a new item into the table, which then owns it; the returned pointer is only for further
    // styling. Trailing alignment follows the layout direction, so figures sit at the right in
    // English and at the left in Arabic.
    const auto cell = [&](int row, int column, const QString &text, bool numeric) {
        auto *item = new QTableWidgetItem(text);
        if (numeric)
            item->setTextAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
        m_table->setItem(row, column, item);
        return item;
    };
    int row = 0;
    for (const TrialBalanceEntry &entry : data.entries) {
        cell(row, 0, entry.accountCode, false);
        // The Arabic name is used only in a right-to-left layout and when the account has one;
        // otherwise the default name is shown.
        cell(row, 1, rtl && entry.accountNameAr ? *entry.accountNameAr : entry.accountName, false);
        // A side that is zero or negative stays blank, so an account with a debit of 150 and a
        // credit of 0 shows a figure in the debit column alone.
        cell(row, 2, entry.debit > 0 ? ReportBlocks::amount(entry.debit) : QString(), true);
        cell(row, 3, entry.credit > 0 ? ReportBlocks::amount(entry.credit) : QString(), true);
        ++row;
    }
    const QBrush shade(AppTheme::of(this).colorScheme.surfaceContainerHighest);
    // After the loop, row is the index of the last row. The braced list creates the four total
    // cells from left to right, and the body then styles each. The code cell is created although
    // it is empty, so that the shade runs across the whole row.
    for (QTableWidgetItem *item : {cell(row, 0, QString(), false), cell(row, 1, tr(u"Total"_qs, u"الإجمالي"_qs), false),
                                   cell(row, 2, ReportBlocks::amount(data.totalDebit), true),
                                   cell(row, 3, ReportBlocks::amount(data.totalCredit), true)}) {
        item->setFont(bold);
        item->setBackground(shade);
    }
    // Measured once all cells are in, so the totals, often the widest figures, count towards the
    // column widths. The name column then takes the width left over.
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_column->addWidget(m_table, 1);
}
