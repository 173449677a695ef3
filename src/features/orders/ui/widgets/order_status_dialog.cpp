/*
 * Asks for an order's new status in a modal dialog and delivers the answer in two ways: through a
 * promise that ask() awaits, and through the finished signal for callers of open(). Picking and
 * dismissing both go through finish(), which lets the first answer count. The destructor answers
 * with none if nobody did, so a waiting coroutine is resumed in that case too.
 */
#include "features/orders/ui/widgets/order_status_dialog.h"

#include "core/theme/app_theme.h"
#include "features/orders/providers/order_status_flow.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/order_status_badge.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFuture>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScrollArea>
#include <QVBoxLayout>

#include <QCoroFuture>

#include <algorithm>

namespace {
// The shared side inset: title and options apply it themselves, so that their contents line up.
constexpr int padding = 20;

// One status to pick: its small pill, a gap of 12 and its name, across the dialog's width.
class StatusOption : public QAbstractButton
{
public:
    // The visible name is a child label. The button's own text is never drawn, as paintEvent()
    // doesn't call the base class, but it still holds the label along with the accessible name.
    StatusOption(const QString &status, QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(u"orderStatusOption:"_qs + status);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(padding, 12, padding, 12);
        row->setSpacing(12);
        row->addWidget(new OrderStatusBadge(status, OrderStatusBadge::Size::small, this), 0, Qt::AlignVCenter);
        const QString label = OrderStatusFlow::label(status, OrderDetailLooks::english(parent));
        setText(label);
        setAccessibleName(label);
        row->addWidget(OrderDetailLooks::text(label, AppTypeScale::bodyLarge, this, 500), 1, Qt::AlignVCenter);
    }
    QSize sizeHint() const override { return layout()->sizeHint(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // With no hover, press or focus nothing is painted and the card shows through.
        if (!(underMouse() || isDown() || hasFocus()))
            return;
        QPainter painter(this);
        painter.fillRect(rect(), AppTheme::of(this).mode.sunken);
    }
    // The highlight depends on underMouse(), so entering and leaving each ask for a repaint.
    void enterEvent(QEnterEvent *event) override
    {
        QAbstractButton::enterEvent(event);
        update();
    }
    void leaveEvent(QEvent *event) override
    {
        QAbstractButton::leaveEvent(event);
        update();
    }
};
} // namespace

// A null context gives none without waiting. The dialog isn't touched once its future is taken,
// because it may already be deleted when the coroutine resumes.
QCoro::Task<std::optional<QString>> OrderStatusDialog::ask(QWidget *context, QStringList statuses)
{
    OrderStatusDialog *dialog = open(context, statuses);
    if (!dialog)
        co_return std::nullopt;
    // The promise outlives the dialog, so the answer arrives even when the window goes first.
    const QFuture<std::optional<QString>> answer = dialog->m_promise->future();
    co_return co_await answer;
}

// Returns null for a null context, so callers must check before using the result. The dialog is
// laid over the context's top-level window, not over the context itself.
OrderStatusDialog *OrderStatusDialog::open(QWidget *context, const QStringList &statuses)
{
    if (!context)
        return nullptr;
    auto *dialog = new OrderStatusDialog(context->window(), statuses);
    dialog->present(nullptr);
    return dialog;
}

OrderStatusDialog::OrderStatusDialog(QWidget *window, QStringList statuses)
    : VModalOverlay(window, maxWidth), m_statuses(std::move(statuses)),
      m_promise(std::make_shared<QPromise<std::optional<QString>>>())
{
    setObjectName(QStringLiteral("orderStatusDialog"));
    setFocusPolicy(Qt::StrongFocus);
    // Started here so that the future handed to ask() belongs to a running promise before an
    // answer can arrive.
    m_promise->start();
    build();
}

// Covers a dialog destroyed unanswered, for example along with its window. Without a result the
// promise would cancel its future and ask() would have no value to return. The finished signal
// isn't emitted on this path.
OrderStatusDialog::~OrderStatusDialog()
{
    if (!m_answered) {
        m_promise->addResult(std::nullopt);
        m_promise->finish();
    }
}

void OrderStatusDialog::build()
{
    auto *card = new VDialogCard(this);
    setPanel(card);
    card->setObjectName(QStringLiteral("orderStatusDialogPanel"));
    auto *column = new QVBoxLayout(card);
    // No side margins here, so an option's highlight runs across the full width of the card.
    column->setContentsMargins(0, padding, 0, padding / 2);
    column->setSpacing(4);
    VText *title = OrderDetailLooks::text(OrderDetailLooks::pick(this, u"Change Status"_qs, u"تغيير الحالة"_qs),
                                          AppTypeScale::titleLarge, card, 700);
    title->setObjectName(QStringLiteral("orderStatusDialogTitle"));
    title->setContentsMargins(padding, 0, padding, 8);
    column->addWidget(title);
    // The statuses scroll under the title when the window is too short for them all.
    auto *options = new QWidget(card);
    auto *list = new QVBoxLayout(options);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(4);
    for (const QString &status : m_statuses) {
        auto *option = new StatusOption(status, options);
        // The status is captured by value, as the click comes long after the loop has ended.
        connect(option, &QAbstractButton::clicked, this, [this, status] { pick(status); });
        list->addWidget(option);
    }
    column->addWidget(card->scrolling(options), 1);
}

// Gives null for a status that isn't listed. The search goes through nested children, which it
// needs to, since the options sit inside a scrolling area.
QAbstractButton *OrderStatusDialog::option(const QString &status) const
{
    return panel()->findChild<QAbstractButton *>(u"orderStatusOption:"_qs + status);
}

// The flag is set before anything else, so a second pick or dismissal, even one raised from
// leave() or a slot of finished, returns at once and the promise is completed a single time. The
// result must be added before the promise is finished, since later results are ignored.
void OrderStatusDialog::finish(std::optional<QString> status)
{
    if (m_answered)
        return;
    m_answered = true;
    m_promise->addResult(status);
    m_promise->finish();
    leave();
    emit finished(status);
}
