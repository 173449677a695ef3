/*
 * Shows one supplier's account as a ledger with a running balance, under a header with the balance
 * now and with a payment button floating over the lines. reload starts two separate reads, one for
 * the header and one for the ledger, so a failure in one leaves the other working. The lines read
 * are held in m_lines, newest first; ledgerRows turns them into filtered rows with balances and
 * rebuildRows makes a widget for each. A new filter goes through applyFilter and works on the
 * lines already held, without reading again. Both reads count their starts, so that only the
 * latest one may change the screen.
 */
#include "features/supplier_payments/ui/screens/supplier_due_detail_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/supplier_payments/data/supplier_payment_repository.h"
#include "features/supplier_payments/ui/payment_voucher_picker_sheet.h"
#include "features/supplier_payments/ui/widgets/supplier_detail_filter_page.h"
#include "shared/extensions/context_helpers.h"
#include "shared/filters/ui/filter_button.h"
#include "shared/filters/ui/layout_clearing.h"
#include "shared/filters/ui/list_screen_bar.h"
#include "shared/widgets/list_view_mode.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QScrollArea>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Red marks credits, "PV" badges and a balance still owed; green marks debits and a settled
// balance; blue marks the badges of other voucher types.
const QColor ledgerOwes = app_colors_detail::argb(0xFFEF4444);
const QColor ledgerPaid = app_colors_detail::argb(0xFF22C55E);
const QColor ledgerJournal = app_colors_detail::argb(0xFF3B82F6);
constexpr int ledgerPayMargin = 20;

// The first column takes three shares of the width, each amount column two.
struct LedgerColumns
{
    QRectF first, debit, credit, balance;
    // Splits the row into nine shares: 3 + 2 + 2 + 2. A row 900 wide from 0 gives first 0 to 300,
    // debit 300 to 500, credit 500 to 700 and balance 700 to 900. Right to left, the offsets count
    // from the right edge, so first lies at 600 to 900 and balance at 0 to 200. The heading and
    // the lines both use this, which keeps them aligned.
    static LedgerColumns of(const QRectF &row, bool rtl)
    {
        const qreal share = row.width() / 9;
        auto at = [&](qreal from, qreal width) {
            // QRectF::right() is left plus width, so the mirrored position needs no correction by
            // one pixel as it would with QRect.
            return QRectF(rtl ? row.right() - from - width : row.left() + from, row.top(), width, row.height());
        };
        return {at(0, share * 3), at(share * 3, share * 2), at(share * 5, share * 2), at(share * 7, share * 2)};
    }
};

// One line of the ledger: its voucher type and number over its date, then debit, credit and the
// balance after it. A tap opens its voucher.
class LedgerLine : public QAbstractButton
{
public:
    LedgerLine(SupplierDueDetailScreen::LedgerRow row, QWidget *parent) : QAbstractButton(parent), m_row(std::move(row))
    {
        setObjectName(QStringLiteral("ledgerRow_") + m_row.line.voucherId);
        setCursor(Qt::PointingHandCursor);
        // The painting counts on this height: less 6 above and below, 44 remain, and the badge row
        // (22), the gap (2) and the date (18) take 42 of them.
        setFixedHeight(56);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        const bool rtl = ResponsiveContext::isRtl(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse())
            painter.fillRect(rect(), AppColors::withOpacity(theme.colorScheme.primary, 0.05));
        painter.setPen(QPen(theme.mode.border, AppStroke::hairline));
        painter.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
        // The side inset of 12 must match the one in LedgerHeading, or the amounts drift away from
        // their headings.
        const LedgerColumns cols = LedgerColumns::of(QRectF(rect()).adjusted(12, 6, -12, -6), rtl);
        // The sides are already swapped for right to left here. AlignAbsolute keeps Qt from
        // mirroring them once more because of the text's direction.
        const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment end = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        // Draws one value on a single line, cut with an ellipsis when wider than its box, so a
        // long number cannot run into the next column.
        auto text = [&](const QRectF &box, const QString &value, const QFont &font, const QColor &pen,
                        Qt::Alignment align) {
            painter.setFont(font);
            painter.setPen(pen);
            painter.drawText(box, int(Qt::AlignVCenter | Qt::TextSingleLine | align),
                             QFontMetricsF(font).elidedText(value, Qt::ElideRight, box.width()));
        };
        // The first column: the type badge and the number, the date under them.
        const SupplierTransaction &line = m_row.line;
        const QFont badgeFont = AppTextStyle::sans(10, 700).font();
        const QColor typeColor = line.voucherType == u"PV" ? ledgerOwes : ledgerJournal;
        // The text width is rounded up and 5 is added on each side: a type 14.3 wide gets a badge
        // of 15 + 10 = 25.
        const qreal badgeWidth = std::ceil(QFontMetricsF(badgeFont).horizontalAdvance(line.voucherType)) + 10;
        const QRectF top(cols.first.left(), cols.first.top(), cols.first.width(), 22);
        const QRectF badge(rtl ? top.right() - badgeWidth : top.left(), top.top() + 2, badgeWidth, 18);
        VPill::paint(painter, badge, AppColors::withOpacity(typeColor, 0.14));
        text(badge, line.voucherType, badgeFont, typeColor, Qt::AlignHCenter);
        // The number takes what the badge leaves, less a gap of 6: in a first column 300 wide with
        // a badge of 25, that is 269. Right to left, the badge sits at the right edge and the
        // number to its left.
        const QRectF number =
            rtl ? QRectF(top.left(), top.top(), top.width() - badgeWidth - 6, top.height())
                : QRectF(top.left() + badgeWidth + 6, top.top(), top.width() - badgeWidth - 6, top.height());
        text(number, line.voucherNumber, AppTextStyle::mono(12, 600).font(), theme.mode.text, start);
        text(QRectF(cols.first.left(), top.bottom() + 2, cols.first.width(), 18), Formatters::date(line.date),
             AppTextStyle::sans(11, 400).font(), theme.mode.text2, start);
        const QFont amountFont = AppTextStyle::sans(12, 600).font();
        const QColor faint = AppColors::withOpacity(theme.mode.text2, 0.7);
        // An amount that is not above 0 is drawn as a faint dash, so a line with only a credit
        // shows a dash under debit.
        text(cols.debit, line.debit > 0 ? Formatters::amount(line.debit) : QStringLiteral("-"), amountFont,
             line.debit > 0 ? ledgerPaid : faint, end);
        text(cols.credit, line.credit > 0 ? Formatters::amount(line.credit) : QStringLiteral("-"), amountFont,
             line.credit > 0 ? ledgerOwes : faint, end);
        // The sign is dropped and only the colour tells the sides apart: 40 owed is red, while -40
        // is written as 40 in green. Up to 0.01 counts as settled, so rounding left over from
        // adding doubles does not turn a paid account red.
        text(cols.balance, Formatters::amount(std::abs(m_row.balance)), AppTextStyle::sans(12, 700).font(),
             m_row.balance > 0.01 ? ledgerOwes : ledgerPaid, end);
    }
    // The hover tint is read from underMouse() while painting, so entering and leaving must each
    // ask for a repaint.
    void enterEvent(QEnterEvent *event) override
    {
        update();
        QAbstractButton::enterEvent(event);
    }
    void leaveEvent(QEvent *event) override
    {
        update();
        QAbstractButton::leaveEvent(event);
    }

private:
    SupplierDueDetailScreen::LedgerRow m_row;
};

// The column headings, in the rows' shares.
class LedgerHeading : public QWidget
{
public:
    explicit LedgerHeading(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("ledgerHeading"));
        setFixedHeight(32);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        const bool rtl = ResponsiveContext::isRtl(this);
        QPainter painter(this);
        painter.fillRect(rect(), AppColors::withOpacity(theme.mode.text2, 0.06));
        const LedgerColumns cols = LedgerColumns::of(QRectF(rect()).adjusted(12, 0, -12, 0), rtl);
        painter.setFont(AppTextStyle::sans(11, 600).font());
        painter.setPen(theme.mode.text2);
        const int start = int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
        const int end = int(Qt::AlignVCenter | Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight));
        // The language of the headings follows the layout direction: right to left gets the Arabic
        // word.
        auto word = [rtl](const char16_t *en, const char16_t *ar) { return QString::fromUtf16(rtl ? ar : en); };
        painter.drawText(cols.first, start, word(u"Voucher Date", u"تاريخ القيد"));
        painter.drawText(cols.debit, end, word(u"Debit", u"مدين"));
        painter.drawText(cols.credit, end, word(u"Credit", u"دائن"));
        painter.drawText(cols.balance, end, word(u"Balance", u"الرصيد"));
    }
};

} // namespace

SupplierDueDetailScreen::SupplierDueDetailScreen(AppScope &scope, QString supplierId,
                                                 std::optional<QString> supplierName, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_supplierId(std::move(supplierId)), m_supplierName(std::move(supplierName))
{
    setObjectName(QStringLiteral("supplierDueDetailScreen"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // An absent or empty supplier name falls back to the report's title. The bar has to be built
    // before applyFilter runs, since that writes the filter count to bar.filter.
    const ListScreenBar bar =
        ListScreenBar::build(this,
                             m_supplierName && !m_supplierName->isEmpty()
                                 ? *m_supplierName
                                 : tr(QStringLiteral("Supplier Dues Report"), QStringLiteral("تقرير مستحقات الموردين")),
                             QStringLiteral("supplierDueDetail"), scope.service<ListViewModeStore>(), QString(), {},
                             [this] { (void)openFilterSheet(); });
    m_filterAction = bar.filter;
    column->addWidget(bar.bar);

    // The balance now, hidden until it is read and when it cannot be.
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("supplierDueBalance"));
    auto *headerRow = new QHBoxLayout(m_header);
    const int side = int(ResponsiveContext::contentPadding(this));
    headerRow->setContentsMargins(side + 4, 12, side + 4, 12);
    auto *captions = new QVBoxLayout;
    auto *caption = new QLabel(tr(QStringLiteral("Outstanding Balance"), QStringLiteral("الرصيد المستحق")), m_header);
    caption->setFont(AppTextStyle::sans(12, 500).font());
    captions->addWidget(caption);
    m_balance = new QLabel(m_header);
    m_balance->setObjectName(QStringLiteral("supplierDueBalanceAmount"));
    m_balance->setFont(AppTextStyle::sans(24, 800).font());
    captions->addWidget(m_balance);
    headerRow->addLayout(captions, 1);
    m_status = new QLabel(m_header);
    m_status->setObjectName(QStringLiteral("supplierDueBalanceStatus"));
    m_status->setFont(AppTextStyle::sans(12, 700).font());
    headerRow->addWidget(m_status, 0, Qt::AlignVCenter);
    m_header->hide();
    column->addWidget(m_header);

    m_rowsPage = new QWidget(this);
    auto *page = new QVBoxLayout(m_rowsPage);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    page->addWidget(new LedgerHeading(m_rowsPage));
    auto *scroll = new QScrollArea(m_rowsPage);
    scroll->setObjectName(QStringLiteral("supplierDueLines"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *content = new QWidget(scroll);
    m_rows = new QVBoxLayout(content);
    // Room under the last line for the payment button.
    m_rows->setContentsMargins(0, 0, 0, 80);
    m_rows->setSpacing(0);
    // This stretch stays the last item for as long as the screen lives. It keeps a few lines at
    // the top, and rebuildRows relies on it when it clears the layout down to one item.
    m_rows->addStretch(1);
    scroll->setWidget(content);
    page->addWidget(scroll, 1);
    m_states = new VListStates(QStringLiteral("supplierDueLines"), m_rowsPage, this);
    m_states->setOnRetry([this] { (void)readLines(); });
    m_states->setKeepsRowsWhileLoading(true);
    column->addWidget(m_states, 1);

    // "سند صرف" reads the same in both languages.
    m_pay = new VButton(QStringLiteral("سند صرف"), VButtonVariant::primary, VButtonSize::lg, this);
    m_pay->setObjectName(QStringLiteral("supplierDuePayButton"));
    m_pay->setDsIcon(VIcons::cash);
    m_pay->setOnPressed([this] { (void)recordPayment(); });

    auto *refresh = new QShortcut(QKeySequence::Refresh, this);
    // The refresh key works only while the focus is on this screen or a widget inside it, so it
    // does not reload from elsewhere in the window.
    refresh->setContext(Qt::WidgetWithChildrenShortcut);
    connect(refresh, &QShortcut::activated, this, [this] { (void)reload(); });

    // No lines are held yet, so this only sets the filter and its count; the rows come when the
    // read started by reload finishes.
    applyFilter(SupplierDetailFilterState::empty());
    (void)reload();
}

SupplierDueDetailScreen::~SupplierDueDetailScreen() = default;

QString SupplierDueDetailScreen::tr(const QString &english, const QString &arabic) const
{
    return ResponsiveContext::localized(this, english, arabic);
}

// Balances are summed over all lines before filtering, so a row shows the account's true balance
// even when its neighbours are hidden. From the oldest, credit 100, debit 30 and credit 50 give
// 100, 70 and 120, listed as 120, 70, 100; hiding the debit leaves 120 and 100. The input must be
// newest first, or the sums run the wrong way.
std::vector<SupplierDueDetailScreen::LedgerRow>
SupplierDueDetailScreen::ledgerRows(const std::vector<SupplierTransaction> &newestFirst,
                                    const SupplierDetailFilterState &filter)
{
    // The running balance from the oldest line on.
    std::vector<LedgerRow> all(newestFirst.size());
    double running = 0;
    // The test reads i before lowering it, so the unsigned index ends at 0 without wrapping, and
    // an empty list skips the loop.
    for (std::size_t i = newestFirst.size(); i-- > 0;) {
        running += newestFirst[i].credit - newestFirst[i].debit;
        all[i] = {newestFirst[i], running};
    }
    std::vector<LedgerRow> kept;
    for (const LedgerRow &row : all)
        if (filter.matches(row.line.date, row.line.voucherType, row.line.credit, row.line.debit))
            kept.push_back(row);
    const auto amount = [](const LedgerRow &r) {
        return SupplierDetailFilterState::lineAmount(r.line.credit, r.line.debit);
    };
    // The stable sort keeps equal amounts newest first, and without a sort order the rows stay
    // newest first. Sorted by amount, each row keeps the balance of its place in time, so balances
    // no longer follow from one row to the next.
    if (filter.sort() == AmountSort::desc)
        std::stable_sort(kept.begin(), kept.end(), [&](const auto &a, const auto &b) { return amount(a) > amount(b); });
    else if (filter.sort() == AmountSort::asc)
        std::stable_sort(kept.begin(), kept.end(), [&](const auto &a, const auto &b) { return amount(a) < amount(b); });
    return kept;
}

void SupplierDueDetailScreen::applyFilter(SupplierDetailFilterState filter)
{
    m_filter = std::move(filter);
    m_filterAction->setActiveCount(m_filter.activeCount());
    rebuildRows();
}

void SupplierDueDetailScreen::rebuildRows()
{
    // Without lines, the loading or error state on screen must stay, so a filter changed meanwhile
    // is only stored and takes effect with the next successful read.
    if (!m_lines)
        return;
    m_shown = ledgerRows(*m_lines, m_filter);
    // Takes rows from the front until only the closing stretch is left.
    while (m_rows->count() > 1) {
        QLayoutItem *item = m_rows->takeAt(0);
        if (QWidget *old = item->widget()) {
            // deleteLater acts only when control is back in the event loop, so the old row is
            // hidden at once to keep it from showing among the new ones.
            old->hide();
            old->deleteLater();
        }
        delete item;
    }
    int at = 0;
    for (const LedgerRow &row : m_shown) {
        auto *line = new LedgerLine(row, m_rows->parentWidget());
        // The voucher id is copied into the handler, because row refers to an element of m_shown,
        // which the next rebuild replaces.
        connect(line, &QAbstractButton::clicked, this, [this, id = row.line.voucherId] {
            if (Router *router = Router::of(this))
                (void)router->pushNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
        });
        m_rows->insertWidget(at++, line);
    }
    // The title is set before the count is shown, so that an empty list tells a supplier without
    // transactions from a filter that matches none.
    m_states->emptyState()->setTitle(
        m_lines->empty() ? tr(QStringLiteral("No transactions found"), QStringLiteral("لا توجد حركات"))
                         : tr(QStringLiteral("No matching transactions"), QStringLiteral("لا حركات مطابقة للفلتر")));
    m_states->show(ListStatus::rows, int(m_shown.size()));
}

// QCoro tasks start when called, so both reads are under way before the first await and neither
// waits for the other to begin.
QCoro::Task<void> SupplierDueDetailScreen::reload()
{
    auto balance = readBalance();
    auto lines = readLines();
    co_await balance;
    co_await lines;
}

QCoro::Task<void> SupplierDueDetailScreen::readBalance()
{
    QPointer<SupplierDueDetailScreen> self(this);
    // Each read remembers its number. If read 1 is still waiting when a refresh starts read 2, the
    // counter stands at 2 and the late answer of read 1 is dropped, so it cannot overwrite newer
    // data. readLines does the same with its own counter.
    const int read = ++m_balanceReads;
    std::optional<double> balance;
    try {
        auto reading = m_scope.service<SupplierPaymentRepository>().getSupplierBalance(m_supplierId);
        balance = co_await reading;
    } catch (...) {
    }
    // self is tested first, because the counter belongs to the screen and cannot be read once that
    // is gone.
    if (!self || read != m_balanceReads)
        co_return;
    if (!balance) {
        // A balance that cannot be read hides the header; the lines work without it.
        m_header->hide();
        co_return;
    }
    // The same limit of 0.01 as in the ledger lines, so the header and the line balances apply one
    // rule for what counts as owed.
    const bool owes = *balance > 0.01;
    const QColor color = owes ? ledgerOwes : ledgerPaid;
    m_balance->setText(Formatters::amount(std::abs(*balance)));
    QPalette palette = m_balance->palette();
    palette.setColor(QPalette::WindowText, color);
    m_balance->setPalette(palette);
    m_status->setPalette(palette);
    m_status->setText(owes ? tr(QStringLiteral("Owes"), QStringLiteral("مستحق"))
                           : tr(QStringLiteral("Settled"), QStringLiteral("مسدد")));
    m_header->show();
}

QCoro::Task<void> SupplierDueDetailScreen::readLines()
{
    QPointer<SupplierDueDetailScreen> self(this);
    const int read = ++m_lineReads;
    // The loading state is shown only when no lines are held; a refresh leaves the old rows in
    // view until the answer arrives.
    if (!m_lines)
        m_states->show(ListStatus::loading, 0);
    std::optional<std::vector<SupplierTransaction>> lines;
    QString failure;
    try {
        auto reading = m_scope.service<SupplierDuesRepository>().getSupplierTransactions(m_supplierId);
        lines = co_await reading;
    } catch (...) {
        failure = currentError();
    }
    if (!self || read != m_lineReads)
        co_return;
    if (!lines) {
        // The old lines are dropped with the failure. Otherwise a filter change would rebuild them
        // over the error, and a retry would not show the loading state.
        m_lines.reset();
        m_states->show(ListStatus::error, 0, failure);
        co_return;
    }
    m_lines = std::move(*lines);
    rebuildRows();
}

QCoro::Task<void> SupplierDueDetailScreen::openFilterSheet()
{
    QPointer<SupplierDueDetailScreen> self(this);
    // The lines the applied filter shows from those held; none held counts 0.
    const int count = m_lines ? int(ledgerRows(*m_lines, m_filter).size()) : 0;
    auto answering = SupplierDetailFilterPage::show(this, m_filter, count);
    std::optional<SupplierDetailFilterState> next = co_await answering;
    // A page closed without an answer leaves the applied filter as it is.
    if (self && next)
        applyFilter(std::move(*next));
}

QCoro::Task<void> SupplierDueDetailScreen::recordPayment()
{
    QPointer<SupplierDueDetailScreen> self(this);
    auto picking = showPaymentVoucherPickerSheet(m_scope, this, m_supplierId, m_supplierName);
    const std::optional<QString> recorded = co_await picking;
    // Both the header and the ledger are read again, since a payment affects both; a picker closed
    // without one costs no reads.
    if (self && recorded)
        co_await reload();
}

// Qt also sends a resize event before a widget is first shown, which gives the button its first
// position.
void SupplierDueDetailScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePayButton();
}

// Puts the button at the bottom end corner, 20 from both edges. On a screen of 400 by 600, a
// button of 120 by 48 lands at x 260 and y 532, or at x 20 when right to left.
void SupplierDueDetailScreen::placePayButton()
{
    const QSize size = m_pay->sizeHint();
    const int x = ResponsiveContext::isRtl(this) ? ledgerPayMargin : width() - ledgerPayMargin - size.width();
    m_pay->setGeometry(x, height() - ledgerPayMargin - size.height(), size.width(), size.height());
    // The button overlaps the list, so it must stay on top of its siblings to be seen and tapped.
    m_pay->raise();
}
