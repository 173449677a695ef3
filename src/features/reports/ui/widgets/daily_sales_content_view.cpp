/*
 * Lays out the daily sales report in one scrolling column: four summary cards, a bar chart and a
 * folding card for each day. The figures come ready-made in DailySalesData, and the widgets are
 * built from them once, in the constructor. After that only the summary grid reacts to resizing,
 * the day cards to their headers, and the chart paints and answers tooltips from its own copy of
 * the days. Chart painting and tooltips share barRect(), so they agree on where each bar is.
 */
#include "features/reports/ui/widgets/daily_sales_content_view.h"

#include "core/theme/app_theme.h"
#include "core/utils/local_days.h"
#include "features/reports/ui/widgets/aging_content_view.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString salesPair(bool rtl, const char *english, const char *arabic)
{
    return rtl ? QString::fromUtf8(arabic) : QString::fromUtf8(english);
}

// The ISO form is written the same in both languages. Any other format goes through the locale,
// which supplies the weekday and month names.
QString dayText(const DateTime &date, const QString &format, bool rtl)
{
    const QDate day = LocalDays::calendarDay(date);
    return format == u"yyyy-MM-dd" ? day.toString(Qt::ISODate)
                                   : QLocale(rtl ? QLocale::Arabic : QLocale::English).toString(day, format);
}

// The name is both the object name and the selector of the style sheet, so it must be usable as a
// style sheet id. The selector keeps the frame off the card's children. The theme's colours are
// read once, when the card is built.
QWidget *framedCard(QWidget *parent, const QString &name)
{
    auto *card = new QFrame(parent);
    card->setObjectName(name);
    const AppTheme &theme = AppTheme::of(parent);
    card->setStyleSheet(u"#%1 { background: %2; border: 1px solid %3; border-radius: 12px; }"_qs.arg(
        name, theme.mode.card.name(QColor::HexArgb), theme.mode.border.name(QColor::HexArgb)));
    return card;
}

QWidget *summaryCard(QWidget *parent, const QString &name, const QColor &color, const VIconData &icon,
                     const QString &label, const QString &value)
{
    QWidget *card = framedCard(parent, name);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(VIcon::toPixmap(icon, 16, color, card->devicePixelRatioF()));
    top->addWidget(glyph);
    auto *caption = new VText(label, AppTextStyle::sans(12, 500), card);
    caption->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    // One line with an ellipsis, so a long caption in a narrow card does not make that card taller
    // than its neighbours.
    caption->setMaxLines(1);
    caption->setOverflow(Qt::ElideRight);
    top->addWidget(caption, 1);
    column->addLayout(top);
    auto *figure = new VText(value, AppTextStyle::sans(20, 700, color), card);
    // The figure is named after its card: dailySalesTotalTax holds dailySalesTotalTaxValue.
    figure->setObjectName(name + u"Value"_qs);
    column->addWidget(figure);
    return card;
}

// The row is returned without an owner, and the caller must add it to a layout. Its texts belong
// to parent, which should be the widget that layout sits on. The label takes all the stretch,
// which pushes the value to the trailing edge.
QHBoxLayout *detailRow(QWidget *parent, const QString &label, const QString &value)
{
    auto *row = new QHBoxLayout;
    auto *name = new VText(label, AppTextStyle::sans(13, 400), parent);
    name->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    row->addWidget(name, 1);
    row->addWidget(new VText(value, AppTextStyle::sans(13, 600), parent));
    return row;
}

// One day: its date, orders and sales on a header that opens the figures under it.
QWidget *dayCard(QWidget *parent, const DailySalesEntry &entry, bool rtl)
{
    QWidget *card = framedCard(parent, u"dailySalesDay"_qs);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 8, 12, 8);
    // A checkable button serves as the header: its checked state is the open state of the day, and
    // the texts are laid out on top of it in place of a caption.
    auto *header = new QPushButton(card);
    header->setObjectName(u"dailySalesDayHeader"_qs);
    header->setFlat(true);
    header->setCheckable(true);
    header->setCursor(Qt::PointingHandCursor);
    header->setStyleSheet(u"QPushButton { border: none; background: transparent; text-align: left; }"_qs);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 4, 0, 4);
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(new VText(dayText(entry.date, u"ddd, MMM d"_qs, rtl), AppTextStyle::sans(14, 600), header));
    auto *orders = new VText(QString::number(entry.orderCount) + u' ' + salesPair(rtl, "orders", "طلب"),
                             AppTextStyle::sans(12, 400), header);
    orders->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    titles->addWidget(orders);
    headerRow->addLayout(titles, 1);
    auto *sales = new VText(AgingTableModel::amountText(entry.totalSales),
                            AppTextStyle::sans(15, 700, AppColors::accent), header);
    sales->setObjectName(u"dailySalesDayTotal"_qs);
    headerRow->addWidget(sales);
    auto *chevron = new QLabel(header);
    const QColor muted = AppTheme::of(parent).mode.text2;
    chevron->setPixmap(VIcon::toPixmap(VIcons::chevDown, 16, muted, card->devicePixelRatioF()));
    headerRow->addWidget(chevron);
    // A push button sizes itself by its own caption, which is empty here, and not by the layout
    // inside it. Without a minimum height the two title lines would be squeezed.
    header->setMinimumHeight(52);
    column->addWidget(header);

    auto *details = new QWidget(card);
    details->setObjectName(u"dailySalesDayDetails"_qs);
    auto *lines = new QVBoxLayout(details);
    lines->setContentsMargins(0, 0, 0, 4);
    lines->addLayout(detailRow(details, salesPair(rtl, "Tax", "الضريبة"), AgingTableModel::amountText(entry.totalTax)));
    lines->addLayout(
        detailRow(details, salesPair(rtl, "Discount", "الخصم"), AgingTableModel::amountText(entry.totalDiscount)));
    lines->addLayout(detailRow(details, salesPair(rtl, "Average Order", "متوسط الطلب"),
                               AgingTableModel::amountText(entry.averageOrder)));
    // A day without payment methods gets neither the rule nor the heading.
    if (!entry.paymentMethods.empty()) {
        auto *rule = new QFrame(details);
        rule->setFrameShape(QFrame::HLine);
        lines->addWidget(rule);
        lines->addWidget(
            new VText(salesPair(rtl, "Payment Methods", "طرق الدفع"), AppTextStyle::sans(13, 700), details));
        // Each value reads as the amount and then the number of payments: 250 over 3 payments
        // gives "250.00 (3)".
        for (const PaymentMethodBreakdown &method : entry.paymentMethods)
            lines->addLayout(
                detailRow(details, DailySalesContentView::paymentMethodName(method.method, rtl),
                          AgingTableModel::amountText(method.total) + u" ("_qs + QString::number(method.count) + u')'));
    }
    // Starts closed, in step with the unchecked header and the chevron pointing down; from here on
    // the toggled handler changes these together.
    details->hide();
    column->addWidget(details);
    // With details as the context object, the connection ends when details is destroyed. The
    // pointers captured all belong to the same card. The chevron is drawn anew on each toggle, at
    // the card's current pixel ratio but in the colour read when the card was built.
    QObject::connect(header, &QPushButton::toggled, details, [details, chevron, muted, card](bool open) {
        details->setVisible(open);
        chevron->setPixmap(
            VIcon::toPixmap(open ? VIcons::chevUp : VIcons::chevDown, 16, muted, card->devicePixelRatioF()));
    });
    return card;
}

} // namespace

DailySalesChart::DailySalesChart(const DailySalesData &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dailySalesChart"_qs);
    setFixedHeight(chartHeight);
    setMouseTracking(true);
    // The scale takes in every entry, not just the days drawn. If the best day, at 1000, is not
    // among them and the best one drawn is 500, the tallest bar fills half the room.
    for (const DailySalesEntry &entry : data.entries)
        m_scale = std::max(m_scale, entry.totalSales);
    // Takes the first daysShown entries and reverses them. With five entries and room for three,
    // the reverse iterator skips two and yields the third, second and first, so a list that runs
    // newest first is drawn from old to new. A shorter list is taken whole.
    const std::size_t shown = std::min<std::size_t>(data.entries.size(), daysShown);
    m_days.assign(data.entries.rbegin() + qsizetype(data.entries.size() - shown), data.entries.rend());
}

int DailySalesChart::barHeight(double sales, double scale)
{
    // A quarter of the scale gives a quarter of barRoom. A scale of zero would divide by zero, so
    // it gives 0 instead. The clamp then lifts zero, tiny and negative sales to 2 pixels, which
    // keeps a mark for every day.
    const double height = scale > 0 ? sales / scale * barRoom : 0;
    return int(std::clamp(height, 2.0, double(barRoom)));
}

QRect DailySalesChart::barRect(int index) const
{
    const int count = int(m_days.size());
    if (count == 0)
        return {};
    // The slot stays fractional and each edge is rounded by itself, so rounding errors do not add
    // up across the chart. At 300 wide with 30 days a slot is 10: bar 0 covers x 1 to 8 and bar 1
    // covers 11 to 18. In a right-to-left layout index 0 moves to the last slot, starting at 291.
    const double slot = double(width()) / count;
    const int visual = layoutDirection() == Qt::RightToLeft ? count - 1 - index : index;
    const int height = barHeight(m_days[std::size_t(index)].totalSales, m_scale);
    const int left = int(visual * slot) + 1;
    const int right = int((visual + 1) * slot) - 1;
    // The bar stands on the line y = barRoom. Its width is at least 1, even where the slots are
    // too narrow for the margins.
    return QRect(left, barRoom - height, std::max(1, right - left), height);
}

void DailySalesChart::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const AppTheme &theme = AppTheme::of(this);
    QFont small = font();
    small.setPixelSize(9);
    painter.setFont(small);
    for (int i = 0; i < int(m_days.size()); ++i) {
        const QRect bar = barRect(i);
        QPainterPath path;
        // At most half the bar's width, so a bar 6 wide gets corners of 3.
        const qreal radius = std::min<qreal>(4, bar.width() / 2.0);
        // The shape reaches one radius below the bar and is clipped to the bar's rectangle. The
        // lower rounded corners fall outside, which leaves the top rounded and the foot square.
        path.addRoundedRect(QRectF(bar).adjusted(0, 0, 0, radius), radius, radius);
        painter.save();
        painter.setClipRect(bar);
        painter.fillPath(path, theme.colorScheme.primary);
        // Lifts the clip again; the day number below the bar would otherwise be cut away.
        painter.restore();
        painter.setPen(theme.mode.text2);
        // Four pixels wider than the bar on each side, so that two digits have room under a thin
        // bar: a bar of 8 gets a box of 16.
        painter.drawText(QRect(bar.left() - 4, barRoom + 2, bar.width() + 8, chartHeight - barRoom - 2),
                         Qt::AlignHCenter | Qt::AlignTop,
                         QString::number(LocalDays::calendarDay(m_days[std::size_t(i)].date).day()));
    }
}

bool DailySalesChart::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        for (int i = 0; i < int(m_days.size()); ++i) {
            const QRect bar = barRect(i);
            // Only x is compared, so pointing above a short bar or at its day number also counts.
            // The extra pixel on each side closes the gap between bars: with bars at 1 to 8 and 11
            // to 18, the first answers for 0 to 9 and the second for 10 to 19.
            if (help->pos().x() >= bar.left() - 1 && help->pos().x() <= bar.right() + 1) {
                const DailySalesEntry &day = m_days[std::size_t(i)];
                QToolTip::showText(help->globalPos(),
                                   dayText(day.date, u"yyyy-MM-dd"_qs, false) + u'\n' +
                                       AgingTableModel::amountText(day.totalSales),
                                   this);
                return true;
            }
        }
        // No bar under the pointer: a tooltip still up from another bar is taken down. The event
        // counts as dealt with here and does not go on to QWidget.
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QWidget::event(event);
}

void DailySalesContentView::placeSummaryCards()
{
    const int across = ResponsiveContext::isTablet(this) ? 4 : 2;
    // Resizes also reach a view showing the empty state, which has no grid. Remembering the column
    // count makes a resize that keeps the same layout cost nothing.
    if (!m_summary || across == m_summaryColumns)
        return;
    m_summaryColumns = across;
    // removeWidget() only takes a card out of the grid; the card itself lives on and is placed
    // again below.
    for (QWidget *card : m_summaryCards)
        m_summary->removeWidget(card);
    // Fills row by row: the third card, index 2, goes to row 1, column 0 with two across, and to
    // row 0, column 2 with four.
    for (int i = 0; i < int(m_summaryCards.size()); ++i)
        m_summary->addWidget(m_summaryCards[std::size_t(i)], i / across, i % across);
}

void DailySalesContentView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeSummaryCards();
}

QString DailySalesContentView::paymentMethodName(const QString &method, bool rtl)
{
    if (method == u"cash")
        return salesPair(rtl, "Cash", "نقدي");
    if (method == u"card")
        return salesPair(rtl, "Card", "بطاقة");
    if (method == u"bank_transfer")
        return salesPair(rtl, "Bank Transfer", "تحويل بنكي");
    // A method without a caption here is shown by its own code.
    return method;
}

DailySalesContentView::DailySalesContentView(const DailySalesData &data, QWidget *parent) : QWidget(parent)
{
    setObjectName(u"dailySalesContent"_qs);
    const bool rtl = ResponsiveContext::isRtl(parent);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Returns before the summary grid exists, which is why placeSummaryCards() tests for it.
    if (data.entries.empty()) {
        auto *empty = new VEmptyState(salesPair(rtl, "No orders found", "لا توجد طلبات"), this);
        empty->setObjectName(u"dailySalesEmpty"_qs);
        empty->setDsIcon(VIcons::invoice);
        outer->addWidget(empty, 1);
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(u"dailySalesScroll"_qs);
    // Lets the body take the width of the scroll area, so the cards and the chart widen with the
    // window.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    const int margin = int(ResponsiveContext::contentPadding(parent));
    column->setContentsMargins(margin, margin, margin, 80);
    column->setSpacing(12);

    const AppTheme &theme = AppTheme::of(parent);
    m_summary = new QGridLayout;
    m_summary->setSpacing(8);
    // The list order is the order of placement: with two across, total sales and order count stand
    // above average order and total tax.
    m_summaryCards = {
        summaryCard(body, u"dailySalesTotalSales"_qs, AppColors::accent, VIcons::cash,
                    salesPair(rtl, "Total Sales", "إجمالي المبيعات"), AgingTableModel::amountText(data.totalSales)),
        summaryCard(body, u"dailySalesOrderCount"_qs, AppColors::info, VIcons::cart,
                    salesPair(rtl, "Order Count", "عدد الطلبات"), QString::number(data.totalOrders)),
        summaryCard(body, u"dailySalesAverageOrder"_qs, theme.colorScheme.tertiary, VIcons::chart,
                    salesPair(rtl, "Average Order", "متوسط الطلب"), AgingTableModel::amountText(data.averageOrder)),
        summaryCard(body, u"dailySalesTotalTax"_qs, AppColors::warn, VIcons::invoice,
                    salesPair(rtl, "Total Tax", "إجمالي الضريبة"), AgingTableModel::amountText(data.totalTax)),
    };
    // Must come after the list is filled. The first call records the column count, and a later
    // call with the same count would return without placing any card.
    placeSummaryCards();
    column->addLayout(m_summary);

    QWidget *chartCard = framedCard(body, u"dailySalesChartCard"_qs);
    auto *chartColumn = new QVBoxLayout(chartCard);
    chartColumn->setContentsMargins(12, 12, 12, 12);
    chartColumn->addWidget(
        new VText(salesPair(rtl, "Sales Chart", "رسم بياني للمبيعات"), AppTextStyle::sans(15, 700), chartCard));
    // The chart gets all the entries and picks its own days from them, while the breakdown below
    // lists every entry in the order of the data.
    chartColumn->addWidget(new DailySalesChart(data, chartCard));
    column->addWidget(chartCard);

    column->addWidget(
        new VText(salesPair(rtl, "Daily Breakdown", "التفاصيل اليومية"), AppTextStyle::sans(16, 700), body));
    for (const DailySalesEntry &entry : data.entries)
        column->addWidget(dayCard(body, entry, rtl));
    // Takes up the spare height when there are few days, so the cards are not stretched.
    column->addStretch(1);
    scroll->setWidget(body);
    outer->addWidget(scroll);
}
