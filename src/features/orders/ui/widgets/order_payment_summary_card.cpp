/*
 * Turns an order's total and paid amount into a payment overview. figures() derives the remaining
 * amount, the paid share and the state first, and the constructor then feeds those same results to
 * the pill, the tiles, the bar and the percentage so that they agree. The amounts are fixed at
 * construction; the accessors report what was worked out then.
 */
#include "features/orders/ui/widgets/order_payment_summary_card.h"

#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_amount_tile.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_info_chip.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Amounts up to this size count as nothing, so leftovers of floating-point arithmetic don't leave
// an order looking unpaid or partly paid.
constexpr double paidTolerance = 0.01;

// A rounded track filled from the start edge to the share, in the state's accent.
class ShareBar : public QWidget
{
public:
    // The ratio is used as given and is expected between 0 and 1; figures() does the clamping. A
    // larger value would make the fill wider than the track.
    ShareBar(double ratio, const QColor &accent, QWidget *parent) : QWidget(parent), m_ratio(ratio), m_accent(accent)
    {
        setFixedHeight(6);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    // Paints the whole track first and the filled part over it. For a track 200 wide and a ratio
    // of 0.25, the fill covers 0 to 50 from left to right, and 150 to 200 from right to left.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // QRectF is needed for the mirrored case below: its right() is the true edge, while
        // QRect's lies one pixel short.
        const QRectF track(rect());
        const qreal radius = track.height() / 2;
        QPainterPath whole;
        whole.addRoundedRect(track, radius, radius);
        painter.fillPath(whole, AppTheme::of(this).mode.sunken);
        if (m_ratio <= 0)
            return;
        const qreal filled = track.width() * m_ratio;
        const QRectF part = layoutDirection() == Qt::RightToLeft
                                ? QRectF(track.right() - filled, track.top(), filled, track.height())
                                : QRectF(track.left(), track.top(), filled, track.height());
        QPainterPath fill;
        fill.addRoundedRect(part, radius, radius);
        painter.fillPath(fill, m_accent);
    }

private:
    double m_ratio;
    QColor m_accent;
};
} // namespace

// A total of 200 with 75 paid gives 125 remaining, a ratio of 0.375 and partiallyPaid. With 250
// paid, the remaining amount stops at 0 and the ratio at 1.
OrderPaymentSummaryCard::Figures OrderPaymentSummaryCard::figures(double total, double paid)
{
    Figures f;
    f.remaining = std::max(0.0, total - paid);
    // The check on the total also guards the division against zero.
    f.ratio = total > paidTolerance ? std::clamp(paid / total, 0.0, 1.0) : 0.0;
    // What remains is tested before what was paid, so a total of 0 counts as fullyPaid although
    // nothing was paid. A payment of 0.005 towards 100 is still unpaid.
    if (f.remaining <= paidTolerance)
        f.state = State::fullyPaid;
    else if (paid > paidTolerance)
        f.state = State::partiallyPaid;
    else
        f.state = State::unpaid;
    return f;
}

// A ratio of 0 reads "0.0%", and 0.375 reads "37.5%".
QString OrderPaymentSummaryCard::percentText(double ratio)
{
    const double percent = 100 * ratio;
    return (ratio >= 1 ? QString::number(percent, 'f', 0) : QString::number(percent, 'f', 1)) + u'%';
}

// The figures are set in the initialiser list because the body below reads them throughout;
// figures() is static and needs nothing of the half-built card.
OrderPaymentSummaryCard::OrderPaymentSummaryCard(double total, double paid, QWidget *parent)
    : QWidget(parent), m_figures(figures(total, paid))
{
    setObjectName(QStringLiteral("orderPaymentSummary"));
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // These defaults cover part of the cases: fullyPaid keeps the icon and replaces the accent,
    // the other two keep red and replace the icon. The text has no default, so a new state needs
    // its own case.
    OrderDetailIcon stateIcon = OrderIcon::checkCircle;
    QString stateText;
    QColor accent = OrderDetailLooks::red;
    switch (m_figures.state) {
    case State::fullyPaid:
        stateText = tr(u"Fully paid"_qs, u"مدفوع بالكامل"_qs);
        accent = OrderDetailLooks::teal;
        break;
    case State::partiallyPaid:
        stateIcon = OrderIcon::partRing;
        stateText = tr(u"Partially paid"_qs, u"مدفوع جزئياً"_qs);
        break;
    case State::unpaid:
        stateIcon = OrderIcon::crossedCircle;
        stateText = tr(u"Unpaid"_qs, u"غير مدفوع"_qs);
        break;
    }

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VIcon(VIcons::cash, 18, AppTheme::of(this).mode.text2, body));
    header->addWidget(OrderDetailLooks::text(tr(u"Payment summary"_qs, u"ملخّص الدفع"_qs), AppTypeScale::titleSmall,
                                             body, 700),
                      1);
    m_pill = new OrderInfoChip(stateIcon, stateText, accent, body);
    m_pill->setObjectName(QStringLiteral("orderPaymentState"));
    header->addWidget(m_pill);
    column->addLayout(header);

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(12);
    auto *totalTile = new OrderAmountTile(tr(u"Total"_qs, u"الإجمالي"_qs), total, std::nullopt, body);
    totalTile->setObjectName(QStringLiteral("orderPaymentTotal"));
    // Shows the paid amount as given, so an overpaid order reads 250 here beside a remaining 0.
    auto *paidTile = new OrderAmountTile(tr(u"Paid"_qs, u"المدفوع"_qs), paid, OrderDetailLooks::teal, body);
    paidTile->setObjectName(QStringLiteral("orderPaymentPaid"));
    // The same tolerance as in figures() decides the colour, so this tile is teal exactly when the
    // state is fullyPaid.
    m_remaining = new OrderAmountTile(tr(u"Remaining"_qs, u"المتبقي"_qs), m_figures.remaining,
                                      m_figures.remaining > paidTolerance ? OrderDetailLooks::red : OrderDetailLooks::teal,
                                      body);
    m_remaining->setObjectName(QStringLiteral("orderPaymentRemaining"));
    tiles->addWidget(totalTile, 1);
    tiles->addWidget(OrderDetailLooks::rule(body, true));
    tiles->addWidget(paidTile, 1);
    tiles->addWidget(OrderDetailLooks::rule(body, true));
    tiles->addWidget(m_remaining, 1);
    column->addLayout(tiles);

    auto *bar = new ShareBar(m_figures.ratio, accent, body);
    bar->setObjectName(QStringLiteral("orderPaymentBar"));
    column->addWidget(bar);
    m_percent = OrderDetailLooks::muted(percentText(m_figures.ratio), AppTypeScale::labelMedium, body, 600);
    m_percent->setObjectName(QStringLiteral("orderPaymentPercent"));
    // Keeps the digits and the percent sign in order in Arabic; the column's trailing alignment
    // still decides which side the label sits on.
    m_percent->setLayoutDirection(Qt::LeftToRight);
    column->addWidget(m_percent, 0, Qt::AlignTrailing);

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VCard(body, this));
}

QString OrderPaymentSummaryCard::percent() const
{
    return m_percent->text();
}
