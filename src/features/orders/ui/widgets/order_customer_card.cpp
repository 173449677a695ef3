/*
 * Shows who an order's customer is and how their account stands over all orders. The constructor
 * builds the card once, then starts three independent readings: contact, balance and open orders.
 * Each stores its result in a member and calls oneDone, which rebuilds the whole body from
 * whatever is known by then and emits settled when the pending count reaches zero. A failed
 * reading keeps its default value and is counted like a finished one, so the card still settles.
 */
#include "features/orders/ui/widgets/order_customer_card.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_amount_tile.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/order_info_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_wrap_layout.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace {
// Amounts within this distance of zero, on either side, count as settled, so floating-point
// residue does not turn into a debt.
constexpr double owedTolerance = 0.01;
constexpr int avatarEdge = 44;

// The customer's initial on a round tile.
class Avatar : public QWidget
{
public:
    Avatar(const QString &initial, QWidget *parent) : QWidget(parent), m_initial(initial)
    {
        setObjectName(QStringLiteral("orderCustomerAvatar"));
        // The letter is only painted, so assistive tools can read it from the accessible name
        // alone.
        setAccessibleName(initial);
        setFixedSize(avatarEdge, avatarEdge);
    }
    const QString &initial() const { return m_initial; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The brightness is looked up at paint time, so a repaint is enough to pick up a theme
        // change.
        const Brightness b = AppTheme::brightnessOf(this);
        painter.setPen(Qt::NoPen);
        painter.setBrush(AppColors::pick(b, AppColors::accentSoft, AppColors::accentSoftDark));
        painter.drawEllipse(QRectF(rect()));
        painter.setPen(AppColors::pick(b, AppColors::accentDeep, AppColors::accentBright));
        painter.setFont(AppTextStyle::sans(18, 700).font());
        painter.drawText(rect(), Qt::AlignCenter, m_initial);
    }

private:
    QString m_initial;
};
} // namespace

OrderCustomerCard::OrderCustomerCard(AppScope &scope, QString customerId, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_customerId(std::move(customerId))
{
    setObjectName(QStringLiteral("orderCustomerCard"));
    m_body = new QWidget;
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(12);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new VCard(m_body, this));
    // The first build comes before the readings so that the card has content while they run. A
    // QCoro task starts at once and runs to its first suspension, so a reading may call oneDone
    // before the constructor returns; the layout must therefore exist already.
    rebuild();
    readContact();
    readBalance();
    readOpenOrders();
}

QCoro::Task<void> OrderCustomerCard::readContact()
{
    // The card can be destroyed while the reading is suspended. The guarded pointer lives in the
    // coroutine frame and turns null then, so it has to be checked after the await and before any
    // member is touched.
    QPointer<OrderCustomerCard> self(this);
    std::optional<Contact> found;
    try {
        auto reading = m_scope.service<OrderCustomerStanding>().contact(m_customerId);
        found = co_await reading;
    } catch (...) {
        // No contact: the card names an unknown customer.
    }
    if (!self)
        co_return;
    m_contact = std::move(found);
    // Reached after a failure too, since the exception is swallowed above; without this call the
    // pending count would never reach zero.
    oneDone();
}

QCoro::Task<void> OrderCustomerCard::readBalance()
{
    QPointer<OrderCustomerCard> self(this);
    OrderCustomerStanding::Balance balance;
    try {
        auto reading = m_scope.service<OrderCustomerStanding>().balance(m_customerId);
        balance = co_await reading;
    } catch (...) {
        // The zero balance stands for nothing known.
    }
    if (!self)
        co_return;
    // Stored only once the await is over, so until then rebuilds caused by the other readings show
    // the earlier balance.
    m_balance = balance;
    oneDone();
}

QCoro::Task<void> OrderCustomerCard::readOpenOrders()
{
    QPointer<OrderCustomerCard> self(this);
    int open = 0;
    try {
        auto reading = m_scope.service<OrderCustomerStanding>().openOrders(m_customerId);
        open = co_await reading;
    } catch (...) {
        // No open-orders chip.
    }
    if (!self)
        co_return;
    m_open = open;
    oneDone();
}

void OrderCustomerCard::oneDone()
{
    --m_pending;
    rebuild();
    // The signal goes out after the last rebuild, so listeners find the final content in place. It
    // is also the last statement, so no member is used after the listeners have run.
    if (m_pending == 0)
        emit settled();
}

void OrderCustomerCard::rebuild()
{
    // The body is emptied and built anew each time, so pointers to its child widgets do not
    // survive a rebuild; look them up again by object name.
    while (QLayoutItem *item = m_bodyLayout->takeAt(0)) {
        // Called only from the readings' continuations, never from inside a child's own event.
        if (QWidget *w = item->widget())
            delete w;
        else if (QLayout *l = item->layout())
            delete l;
        delete item;
    }
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    const QColor muted = AppTheme::of(this).mode.text2;

    auto *header = new QWidget(m_body);
    auto *headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    headerRow->addWidget(new VIcon(VIcons::user, 18, muted, header));
    headerRow->addWidget(OrderDetailLooks::text(tr(u"Customer"_qs, u"العميل"_qs), AppTypeScale::titleSmall, header, 700),
                         1);
    m_bodyLayout->addWidget(header);

    const QString name =
        m_contact ? m_contact->name : tr(u"Unknown customer"_qs, u"عميل غير معروف"_qs);
    // A contact named "abc" gives "a". The question mark appears only for a contact whose name is
    // empty; with no contact the initial comes from the unknown-customer text.
    const QString initial = name.isEmpty() ? u"?"_qs : name.left(1);
    auto *who = new QWidget(m_body);
    auto *whoRow = new QHBoxLayout(who);
    whoRow->setContentsMargins(0, 0, 0, 0);
    whoRow->setSpacing(12);
    // Aligned to the top so the avatar stays level with the name when phone and email lines make
    // the row taller.
    whoRow->addWidget(new Avatar(initial, who), 0, Qt::AlignTop);
    auto *lines = new QVBoxLayout;
    lines->setSpacing(2);
    VText *nameText = OrderDetailLooks::text(name, AppTypeScale::titleMedium, who, 700);
    nameText->setObjectName(QStringLiteral("orderCustomerName"));
    nameText->setMaxLines(1);
    lines->addWidget(nameText);
    if (m_contact && m_contact->phone && !m_contact->phone->isEmpty()) {
        VText *phone = OrderDetailLooks::muted(*m_contact->phone, AppTypeScale::bodySmall, who);
        phone->setObjectName(QStringLiteral("orderCustomerPhone"));
        // A phone number reads left to right in either language, but the line should still start
        // on the card's own reading side. AlignAbsolute stops Qt from swapping left and right by
        // the label's direction, so the side is chosen here from the card's.
        phone->setLayoutDirection(Qt::LeftToRight);
        phone->setAlignment(Qt::AlignAbsolute | Qt::AlignVCenter |
                            (ResponsiveContext::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft));
        lines->addWidget(phone);
    }
    if (m_contact && m_contact->email && !m_contact->email->isEmpty()) {
        VText *email = OrderDetailLooks::muted(*m_contact->email, AppTypeScale::bodySmall, who);
        email->setObjectName(QStringLiteral("orderCustomerEmail"));
        email->setMaxLines(1);
        lines->addWidget(email);
    }
    whoRow->addLayout(lines, 1);
    m_bodyLayout->addWidget(who);

    m_bodyLayout->addWidget(OrderDetailLooks::rule(m_body));
    m_bodyLayout->addWidget(OrderDetailLooks::muted(
        tr(u"Overall balance (all orders)"_qs, u"الرصيد الإجمالي (كل الطلبات)"_qs), AppTypeScale::labelMedium, m_body,
        600));

    const double owed = m_balance.outstanding();
    QString standingLabel;
    QColor standingColor;
    // Positive means the customer owes, negative that they are owed. An outstanding 25 reads
    // "Owes" in red, -25 reads "Owed to" in blue, and 0.005 reads "Settled" in teal; exactly the
    // tolerance is settled as well, as both comparisons are strict.
    if (owed > owedTolerance) {
        standingLabel = tr(u"Owes"_qs, u"مستحق عليه"_qs);
        standingColor = OrderDetailLooks::red;
    } else if (owed < -owedTolerance) {
        standingLabel = tr(u"Owed to"_qs, u"مستحق له"_qs);
        standingColor = OrderDetailLooks::blue;
    } else {
        standingLabel = tr(u"Settled"_qs, u"مسدّد"_qs);
        standingColor = OrderDetailLooks::teal;
    }
    auto *tiles = new QWidget(m_body);
    auto *tilesRow = new QHBoxLayout(tiles);
    tilesRow->setContentsMargins(0, 0, 0, 0);
    tilesRow->setSpacing(12);
    auto *invoiced = new OrderAmountTile(tr(u"Total invoiced"_qs, u"إجمالي الفواتير"_qs), m_balance.totalInvoiced,
                                         std::nullopt, tiles);
    invoiced->setObjectName(QStringLiteral("orderCustomerInvoiced"));
    auto *paid =
        new OrderAmountTile(tr(u"Total paid"_qs, u"إجمالي المدفوع"_qs), m_balance.totalPaid, OrderDetailLooks::teal, tiles);
    paid->setObjectName(QStringLiteral("orderCustomerPaid"));
    // The sign is dropped because the label already tells the direction: -25 is shown as 25 under
    // "Owed to".
    auto *standing = new OrderAmountTile(standingLabel, std::fabs(owed), standingColor, tiles);
    standing->setObjectName(QStringLiteral("orderCustomerStanding"));
    tilesRow->addWidget(invoiced, 1);
    tilesRow->addWidget(OrderDetailLooks::rule(tiles, true));
    tilesRow->addWidget(paid, 1);
    tilesRow->addWidget(OrderDetailLooks::rule(tiles, true));
    tilesRow->addWidget(standing, 1);
    m_bodyLayout->addWidget(tiles);

    auto *chips = new QWidget(m_body);
    chips->setObjectName(QStringLiteral("orderCustomerChips"));
    auto *wrap = new VWrapLayout(chips, 6, 6);
    const QString count = QString::number(m_balance.orderCount);
    auto *orders = new OrderInfoChip(VIcons::invoice, tr(count + u" orders"_qs, u"إجمالي "_qs + count + u" طلب"_qs),
                                     OrderDetailLooks::teal);
    orders->setObjectName(QStringLiteral("orderCustomerOrderCount"));
    wrap->addWidget(orders);
    // Zero hides the chip, and zero is also what a failed reading stores, so the two cases look
    // the same.
    if (m_open > 0) {
        auto *open = new OrderInfoChip(OrderIcon::clock,
                                       QString::number(m_open) + tr(u" open"_qs, u" قيد التنفيذ"_qs),
                                       OrderDetailLooks::red);
        open->setObjectName(QStringLiteral("orderCustomerOpen"));
        wrap->addWidget(open);
    }
    // The same test as for the "Owes" label, so the chip and that label appear together; keep the
    // two conditions in step.
    if (owed > owedTolerance) {
        auto *dues = new OrderInfoChip(VIcons::alert, tr(u"Has dues"_qs, u"عليه مستحقات"_qs), OrderDetailLooks::red);
        dues->setObjectName(QStringLiteral("orderCustomerDues"));
        wrap->addWidget(dues);
    }
    m_bodyLayout->addWidget(chips);
}
