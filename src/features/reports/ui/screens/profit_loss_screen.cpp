/*
 * Shows revenue, expenses and the net result for the period kept in ReportState. The constructor
 * builds the frame, its range and clear buttons and a scrolling column, then creates a source that
 * is given the server request, the parser for its answer and a callback. That callback,
 * showFigures(), empties the column and builds it anew from the data: a summary card, the revenue
 * section, then the expense section. The column and its host widget must exist before the source
 * is created, because the callback writes into them.
 */
#include "features/reports/ui/screens/profit_loss_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/reports/data/profit_loss_repository.h"
#include "features/reports/providers/profit_loss_figures.h"
#include "features/reports/providers/report_state.h"
#include "features/reports/ui/widgets/local_report_source.h"
#include "features/reports/ui/widgets/report_blocks.h"
#include "features/reports/ui/widgets/report_period.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace {

// The colour is already resolved by the caller, so it is passed for both arguments and the text
// keeps it whichever one the theme picks.
VText *styled(const QString &text, const AppTextStyle &style, const QColor &color, QWidget *parent)
{
    auto *label = new VText(text, style, parent);
    label->setThemedColor(color, color);
    return label;
}

// A row: the start text, a stretch, the end text.
QWidget *pairRow(QWidget *parent, QWidget *start, QWidget *end)
{
    // Adding start and end to the layout makes them children of the row, so callers may create
    // them under another parent such as m_list.
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addWidget(start, 1);
    layout->addWidget(end);
    return row;
}

} // namespace

ProfitLossScreen::ProfitLossScreen(AppScope &scope, QWidget *parent) : QWidget(parent), m_scope(scope)
{
    setObjectName(QStringLiteral("profitLossScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_frame = new LocalReportFrame(tr(u"Profit & Loss"_qs, u"قائمة الأرباح والخسائر"_qs), u"profitLoss"_qs, this);
    outer->addWidget(m_frame);
    ReportState &state = scope.service<ReportState>();
    const ReportPeriod::RangeActions actions =
        ReportPeriod::addRangeActions(m_frame, state.profitLossDates(), u"profitLoss"_qs);
    m_range = actions.range;
    m_clear = actions.clear;

    m_frame->setContent(ReportBlocks::scrollingColumn(this, u"profitLossList"_qs, 8, &m_column));
    // The widget that carries the column's layout. The sections use it as parent for what they
    // add, so their widgets live inside the scrolled content.
    m_list = m_column->parentWidget();

    // The request reads the period's filter each time it runs, so a new range applies to the next
    // request without a new source. It holds a reference to ReportState, which therefore has to
    // outlive the source.
    m_source = std::make_unique<LocalReportSource<ProfitLossData>>(
        scope, m_frame, state.kept<ProfitLossFigures>(),
        [&state](ServerReportClient &client) { return client.profitLoss(state.profitLossDates().filter()); },
        &ProfitLossRepository::parseServerResponse, [this](const ProfitLossData &data) { showFigures(data); });
}

// Defined here because the header only forward-declares LocalReportSource, and the unique_ptr
// needs the complete type to delete it.
ProfitLossScreen::~ProfitLossScreen() = default;

void ProfitLossScreen::showFigures(const ProfitLossData &data)
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // Each call builds the whole column again, so the old content has to leave first or the new
    // figures would be added below it.
    clearLayoutLater(m_column);
    const QColor green = ReportBlocks::good(this);
    const QColor red = ReportBlocks::bad(this);
    const AppTheme &theme = AppTheme::of(this);
    const QColor muted = theme.colorScheme.onSurfaceVariant;
    const QColor ink = theme.colorScheme.onSurface;
    const AppTextStyle small = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {});
    const AppTextStyle body = AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {});
    const AppTextStyle big = AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(700);
    // Zero counts as profit: a net of 0 gets the green colour, the up arrow and the "Net Profit"
    // label. The net is taken from the data, not worked out from the two totals.
    const bool profit = data.netProfit >= 0;

    // The summary: both totals, then the net.
    auto *summary = new QWidget(m_list);
    summary->setObjectName(QStringLiteral("profitLossSummary"));
    auto *summaryColumn = new QVBoxLayout(summary);
    auto *totals = new QHBoxLayout;
    // The braced list deduces a single element type, so both tuples must have exactly the same
    // member types.
    for (const auto &[label, value, color] :
         {std::tuple{tr(u"Revenue"_qs, u"الإيرادات"_qs), data.totalRevenue, green},
          std::tuple{tr(u"Expenses"_qs, u"المصروفات"_qs), data.totalExpenses, red}}) {
        auto *item = new QVBoxLayout;
        item->addWidget(styled(label, small, muted, summary));
        item->addWidget(styled(ReportBlocks::amount(value), big, color, summary));
        totals->addLayout(item, 1);
    }
    summaryColumn->addLayout(totals);
    auto *net = new QHBoxLayout;
    const QColor netColor = profit ? green : red;
    net->addWidget(new VIcon(profit ? VIcons::arrowUp : VIcons::arrowDown, 20, netColor, summary));
    auto *netLabel = styled(profit ? tr(u"Net Profit"_qs, u"صافي الربح"_qs) : tr(u"Net Loss"_qs, u"صافي الخسارة"_qs),
                            body.withWeight(600), ink, summary);
    netLabel->setObjectName(QStringLiteral("profitLossNetLabel"));
    net->addWidget(netLabel, 1);
    // The sign is carried by the label, arrow and colour, so a net of -120 is shown as the amount
    // 120 under "Net Loss".
    auto *netValue = styled(ReportBlocks::amount(std::abs(data.netProfit)), big.withSize(24), netColor, summary);
    netValue->setObjectName(QStringLiteral("profitLossNetValue"));
    net->addWidget(netValue);
    summaryColumn->addLayout(net);
    auto *card = new VCard(summary, m_list);
    // Records the outcome on the card under a name, so it can be read without comparing colours or
    // translated text.
    card->setProperty("loss", !profit);
    card->setObjectName(QStringLiteral("profitLossSummaryCard"));
    m_column->addWidget(card);

    // Adds one section to the column: header, entry rows, total row. It captures the locals by
    // reference, which holds because it is only called before this method returns.
    const auto section = [&](VIconData icon, const QString &title, const std::vector<ProfitLossEntry> &entries,
                             const QString &totalLabel, double total, const QColor &color, const QString &name) {
        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 12, 0, 4);
        header->addWidget(new VIcon(icon, 18, color, m_list));
        header->addWidget(styled(title, body.withWeight(700), ink, m_list), 1);
        m_column->addLayout(header);
        // An empty section shows a note in place of its rows, and the total row still follows.
        if (entries.empty())
            m_column->addWidget(ReportBlocks::emptyNote(m_list, tr(u"No data available"_qs, u"لا توجد بيانات"_qs)));
        const bool rtl = ResponsiveContext::isRtl(this);
        for (const ProfitLossEntry &entry : entries) {
            auto *start = new QWidget(m_list);
            auto *names = new QHBoxLayout(start);
            names->setContentsMargins(0, 0, 0, 0);
            names->addWidget(styled(entry.accountCode, small, muted, start));
            // The Arabic name is used only when the layout is right-to-left and the account has
            // one; otherwise accountName is shown, also in an Arabic layout.
            names->addWidget(
                styled(rtl && entry.accountNameAr ? *entry.accountNameAr : entry.accountName, body, ink, start), 1);
            m_column->addWidget(pairRow(
                m_list, start, styled(ReportBlocks::amount(entry.amount), body.withWeight(600), ink, m_list)));
        }
        // The total is the figure delivered with the data and not a sum over the rows above.
        auto *totalRow = pairRow(m_list, styled(totalLabel, body.withWeight(700), ink, m_list),
                                 styled(ReportBlocks::amount(total), body.withWeight(700), color, m_list));
        totalRow->setObjectName(name);
        m_column->addWidget(totalRow);
    };
    section(VIcons::arrowUp, tr(u"Revenue"_qs, u"الإيرادات"_qs), data.revenues,
            tr(u"Total Revenue"_qs, u"إجمالي الإيرادات"_qs), data.totalRevenue, green, u"profitLossRevenueTotal"_qs);
    section(VIcons::arrowDown, tr(u"Expenses"_qs, u"المصروفات"_qs), data.expenses,
            tr(u"Total Expenses"_qs, u"إجمالي المصروفات"_qs), data.totalExpenses, red, u"profitLossExpenseTotal"_qs);
    // Takes the height left over, so a short report stays at the top and its rows are not spread
    // apart.
    m_column->addStretch(1);
}
