/*
 * Shows what is owed to each supplier from one in-memory copy of the dues. A successful reload()
 * fills m_dues and applyFilter() replaces m_filter; both then call rebuildRows(), which derives
 * the summary, the cards and the empty state from those two and the stored view mode. The sheet,
 * the chips and the presets all hand a whole new filter to applyFilter(), so the button's count,
 * the strip, the chips and the rows stay in step. A change of filter or view mode redraws without
 * reading the repository again.
 */
#include "features/supplier_payments/ui/screens/supplier_dues_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/supplier_payments/ui/widgets/supplier_due_card.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_active_chips.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_labels.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_page.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/saved_filter.h"
#include "shared/filters/saved_filters_controller.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/filters/ui/list_screen_bar.h"
#include "shared/filters/ui/list_screen_presets.h"
#include "shared/filters/ui/saved_filters_strip.h"
#include "shared/widgets/list_view_mode_action.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {
using namespace std::chrono_literals;

// rebuildRows() turns these modes into columns: the grids give 2 and 3, while list and compact
// both give 1 and differ in the vertical gap (10 against 4). A mode added here is drawn like list
// until it gets a branch there.
const QList<ListViewMode> duesOfferedModes{ListViewMode::list, ListViewMode::grid2, ListViewMode::grid3,
                                           ListViewMode::compact};

// The summary's tinted frame, in the colour of what is outstanding.
class DuesSummaryCard : public QWidget
{
public:
    explicit DuesSummaryCard(QWidget *parent) : QWidget(parent) {}
    // Stores the colour and schedules a repaint. Until the first call m_color is an invalid
    // QColor; the constructor's applyFilter() reaches this through rebuildRows() before the card
    // is shown.
    void setColor(const QColor &color)
    {
        m_color = color;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath frame;
        // A pen is centred on its path, so the half-pixel inset keeps a stroke of up to one pixel
        // inside the widget: at a width of 100 the frame runs from 0.5 to 99.5.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::cardBorder,
                             AppRadius::cardBorder);
        // The fill goes first so that the stronger outline of the same colour lies over its edge.
        painter.fillPath(frame, AppColors::withOpacity(m_color, 0.08));
        painter.setPen(QPen(AppColors::withOpacity(m_color, 0.3), AppStroke::hairline));
        painter.drawPath(frame);
    }

private:
    QColor m_color;
};
} // namespace

SupplierDuesScreen::SupplierDuesScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_modes(scope.service<ListViewModeStore>())
{
    setObjectName(QStringLiteral("supplierDuesScreen"));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildAppBar());

    // The presets see the filter as JSON alone: toJson() gives them the current one, and a chosen
    // one comes back through fromJson().
    m_presets = new ListScreenPresets(
        scope, QString::fromLatin1(screenKey), this,
        {
            .currentJson = [this] { return m_filter.toJson(); },
            .apply = [this](const QString &json) { applyFilter(SupplierDuesFilterState::fromJson(json)); },
        });
    m_strip = m_presets->strip();
    column->addWidget(m_strip);
    m_chips = new SupplierDuesActiveChips(scope, this);
    m_chips->onChanged = [this](SupplierDuesFilterState next) { applyFilter(std::move(next)); };
    column->addWidget(m_chips);

    // The rows page: the summary card over the cards, or over the empty state when none is left.
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("supplierDuesScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(m_scroll);
    auto *rows = new QVBoxLayout(content);
    const int side = int(ResponsiveContext::contentPadding(this));
    rows->setContentsMargins(side, 8, side, 24);
    rows->setSpacing(12);
    rows->addWidget(buildSummary());
    m_grid = new QWidget(content);
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    // The grid and the empty state share this column, and rebuildRows() shows one and hides the
    // other, so the summary stays above either.
    rows->addWidget(m_grid);
    m_empty = new VEmptyState(tr(QStringLiteral("No supplier dues found"), QStringLiteral("لا توجد مستحقات موردين")),
                              content);
    m_empty->setObjectName(QStringLiteral("supplierDuesEmpty"));
    m_empty->setDsIcon(VIcons::bank);
    rows->addWidget(m_empty);
    // Takes the spare height, so a few cards stay at the top instead of spreading over the page.
    rows->addStretch(1);
    m_scroll->setWidget(content);

    m_states = new VListStates(QStringLiteral("supplierDues"), m_scroll, this);
    m_states->setOnRetry([this] { (void)reload(); });
    m_states->setKeepsRowsWhileLoading(true);
    column->addWidget(m_states, 1);

    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // Limits the key to when the focus is on this screen or a widget inside it.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { (void)reload(); });
    // The signal names the list whose mode changed, so the key is compared before the cards are
    // built anew.
    connect(&m_modes, &ListViewModeStore::changed, this, [this](const QString &key) {
        if (key == QString::fromLatin1(screenKey))
            rebuildRows();
    });

    // Must follow the building above, because applyFilter() writes to the bar, the strip, the
    // chips, the summary and the grid. No dues are held yet, so it draws a zero total before the
    // first read starts.
    applyFilter(SupplierDuesFilterState::empty());
    (void)reload();
}

SupplierDuesScreen::~SupplierDuesScreen() = default;

QString SupplierDuesScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

QWidget *SupplierDuesScreen::buildAppBar()
{
    const ListScreenBar bar =
        ListScreenBar::build(this, tr(QStringLiteral("Supplier Dues Report"), QStringLiteral("تقرير مستحقات الموردين")),
                             QStringLiteral("supplierDues"), m_modes, QString::fromLatin1(screenKey), duesOfferedModes,
                             [this] { (void)openFilterSheet(); });
    m_viewMode = bar.viewMode;
    m_filterAction = bar.filter;
    return bar.bar;
}

// Builds the card without figures; rebuildRows() fills in the total, the count and the colours.
QWidget *SupplierDuesScreen::buildSummary()
{
    auto *card = new DuesSummaryCard(this);
    m_summary = card;
    card->setObjectName(QStringLiteral("supplierDuesSummary"));
    auto *row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(12);
    auto *icon = new VIcon(VIcons::bank, 26, card);
    // rebuildRows() finds the icon by this name and skips it when the search fails, so a rename
    // has to be made in both places.
    icon->setObjectName(QStringLiteral("supplierDuesSummaryIcon"));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto *caption = new QLabel(tr(QStringLiteral("Total Outstanding"), QStringLiteral("إجمالي المستحقات")), card);
    caption->setFont(AppTextStyle::sans(12, 500).font());
    texts->addWidget(caption);
    m_total = new QLabel(card);
    m_total->setObjectName(QStringLiteral("supplierDuesTotal"));
    m_total->setFont(AppTextStyle::sans(24, 800).font());
    texts->addWidget(m_total);
    m_count = new QLabel(card);
    m_count->setObjectName(QStringLiteral("supplierDuesCount"));
    m_count->setFont(AppTextStyle::sans(11, 600).font());
    texts->addWidget(m_count, 0, Qt::AlignLeading);
    row->addLayout(texts, 1);
    return card;
}

// Works on a copy and leaves `dues` as it was. Without a sort in the filter the rows keep the
// order they came in.
std::vector<SupplierDueSummary> SupplierDuesScreen::shownRows(const std::vector<SupplierDueSummary> &dues,
                                                              const SupplierDuesFilterState &filter)
{
    std::vector<SupplierDueSummary> shown;
    for (const SupplierDueSummary &due : dues)
        if (filter.matches(due.supplierId, due.supplierName, due.balance))
            shown.push_back(due);
    // The stable sort keeps suppliers with equal balances in their incoming order: 50 (A), 80 (B),
    // 50 (C) sorted ascending gives A, C, B on every rebuild.
    if (filter.sort() == AmountSort::desc)
        std::stable_sort(shown.begin(), shown.end(),
                         [](const auto &a, const auto &b) { return a.balance > b.balance; });
    else if (filter.sort() == AmountSort::asc)
        std::stable_sort(shown.begin(), shown.end(),
                         [](const auto &a, const auto &b) { return a.balance < b.balance; });
    return shown;
}

std::vector<SupplierDueCard *> SupplierDuesScreen::cards() const
{
    std::vector<SupplierDueCard *> out;
    for (int i = 0; i < m_gridLayout->count(); ++i)
        if (auto *card = qobject_cast<SupplierDueCard *>(m_gridLayout->itemAt(i)->widget()))
            out.push_back(card);
    return out;
}

// m_filter is replaced first because the presets' currentJson callback and rebuildRows() both read
// the member.
void SupplierDuesScreen::applyFilter(SupplierDuesFilterState filter)
{
    m_filter = std::move(filter);
    m_filterAction->setActiveCount(m_filter.activeCount());
    m_presets->setCurrent(m_filter.toJson(), !m_filter.isEmpty());
    m_chips->setFilter(m_filter);
    rebuildRows();
}

void SupplierDuesScreen::rebuildRows()
{
    // Before the first read and after a failed one m_dues is unset, which counts here as no rows.
    const std::vector<SupplierDueSummary> shown =
        m_dues ? shownRows(*m_dues, m_filter) : std::vector<SupplierDueSummary>{};
    double total = 0;
    int owed = 0;
    // The sum is signed while the count takes only balances above 0.01: 300, -50 and 0.005 add up
    // to 250.005 with one supplier owed.
    for (const SupplierDueSummary &due : shown) {
        total += due.balance;
        if (due.balance > 0.01)
            ++owed;
    }
    m_shownTotal = total;
    const bool rtl = ResponsiveContext::isRtl(this);
    // A total of 0.01 or less, negative ones included, gets the settled colour and the check icon.
    const QColor color = total > 0.01 ? SupplierDuesFilterLabels::statusColor(BalanceStatus::owes)
                                      : SupplierDuesFilterLabels::statusColor(BalanceStatus::settled);
    // The cast holds because buildSummary() is the one place that sets m_summary, and it stores a
    // DuesSummaryCard.
    static_cast<DuesSummaryCard *>(m_summary)->setColor(color);
    if (auto *icon = m_summary->findChild<VIcon *>(QStringLiteral("supplierDuesSummaryIcon"))) {
        icon->setIcon(total > 0.01 ? VIcons::alert : VIcons::check);
        icon->setColor(color);
    }
    // The text drops the sign, which m_shownTotal keeps.
    m_total->setText(Formatters::amount(std::abs(total)));
    QPalette totalPalette = m_total->palette();
    totalPalette.setColor(QPalette::WindowText, color);
    m_total->setPalette(totalPalette);
    m_count->setText(QString::number(owed) + u' ' +
                     (rtl ? QStringLiteral("موردون بمستحقات") : QStringLiteral("suppliers with dues")));

    clearLayoutLater(m_gridLayout);
    const ListViewMode mode = m_modes.mode(QString::fromLatin1(screenKey));
    const int columns = mode == ListViewMode::grid2 ? 2 : mode == ListViewMode::grid3 ? 3 : 1;
    const int gap = mode == ListViewMode::compact ? 4 : 10;
    m_gridLayout->setHorizontalSpacing(10);
    m_gridLayout->setVerticalSpacing(gap);
    // The grid layout remembers its stretches, so all three columns are set each time. Going from
    // grid3 to list without this would leave two empty columns taking their share of the width.
    // The 3 has to match the largest column count above.
    for (int c = 0; c < 3; ++c)
        m_gridLayout->setColumnStretch(c, c < columns ? 1 : 0);
    int i = 0;
    for (const SupplierDueSummary &due : shown) {
        auto *card = new SupplierDueCard(due, m_grid);
        // The lambda holds its own copy of `due`, since the card outlives the local `shown`.
        connect(card, &QAbstractButton::clicked, this, [this, due] { openSupplier(due); });
        // Fills row by row: with 2 columns the third card (i = 2) goes to row 1, column 0.
        m_gridLayout->addWidget(card, i / columns, i % columns);
        ++i;
    }
    m_grid->setVisible(!shown.empty());
    m_empty->setVisible(shown.empty());
}

// Each call takes a number from m_loads and compares it after the wait. If two refreshes overlap,
// the first holds 1 and finds 2, so its answer or its error is dropped.
QCoro::Task<void> SupplierDuesScreen::reload()
{
    QPointer<SupplierDuesScreen> self(this);
    const int load = ++m_loads;
    // With dues already held the rows stay up during a refresh; the loading view is for the first
    // read or one that follows an error.
    if (!m_dues)
        m_states->show(ListStatus::loading, 0);
    std::optional<std::vector<SupplierDueSummary>> dues;
    QString failure;
    try {
        auto reading = m_scope.service<SupplierDuesRepository>().getSupplierDues();
        dues = co_await reading;
    } catch (...) {
        // The failure is kept as text and handled after the try, so a failed read passes the same
        // check as a good one. `self` is tested first there because m_loads belongs to a screen
        // that may be gone.
        failure = currentError();
    }
    // Only the latest read lands.
    if (!self || load != m_loads)
        co_return;
    if (!dues) {
        // Dropping the old dues makes the next reload() show the loading view again.
        m_dues.reset();
        m_states->show(ListStatus::error, 0, failure);
        co_return;
    }
    m_dues = std::move(*dues);
    // The 1 is fixed, whatever the number of dues: a result without suppliers still uses the rows
    // page, which has its own empty state under the summary.
    m_states->show(ListStatus::rows, 1);
    rebuildRows();
}

void SupplierDuesScreen::openSupplier(const SupplierDueSummary &due)
{
    // Without a router the click does nothing. The supplier's name travels beside the id as the
    // route's extra value.
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("supplier-due-detail"), {{QStringLiteral("id"), due.supplierId}}, {},
                                QVariant(due.supplierName));
}

QCoro::Task<void> SupplierDuesScreen::openFilterSheet()
{
    QPointer<SupplierDuesScreen> self(this);
    // The count of what the applied filter shows from the dues held; none held counts 0.
    const int count = m_dues ? int(shownRows(*m_dues, m_filter).size()) : 0;
    auto answering = SupplierDuesFilterPage::show(this, m_scope, m_filter, count);
    std::optional<SupplierDuesFilterState> next = co_await answering;
    // An answer without a value leaves the filter as it is, and so does one that arrives after the
    // screen is gone.
    if (self && next)
        applyFilter(std::move(*next));
}

QCoro::Task<void> SupplierDuesScreen::applyPreset(SavedFilter preset)
{
    return m_presets->applyPreset(std::move(preset));
}

QCoro::Task<void> SupplierDuesScreen::openSaveSheet()
{
    return m_presets->openSaveSheet();
}

void SupplierDuesScreen::openManageSheet()
{
    m_presets->openManageSheet();
}
