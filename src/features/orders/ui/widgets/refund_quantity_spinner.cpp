/*
 * Draws a minus and a plus button around a number and turns a press into a request for the next
 * value. A press does not change the number: it calls the owner's callback with the value one step
 * away, and the owner answers through setValues(), which clamps, shows the number and sets which
 * buttons are enabled. setValues() does not call back, so the owner can use it from inside the
 * callback without a loop.
 */
#include "features/orders/ui/widgets/refund_quantity_spinner.h"

#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_text.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace {
constexpr int buttonEdge = 30;
constexpr qreal disabledOpacity = 0.25;

// A round step button drawing a minus or a plus; faded while disabled.
class StepButton : public QAbstractButton
{
public:
    StepButton(bool plus, QWidget *parent) : QAbstractButton(parent), m_plus(plus)
    {
        setFixedSize(buttonEdge, buttonEdge);
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(plus ? u"+"_qs : u"−"_qs);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const AppTheme &theme = AppTheme::of(this);
        painter.setOpacity(isEnabled() ? 1.0 : disabledOpacity);
        // The half-pixel inset keeps the 1-wide outline inside the widget: an edge of 30 gives a
        // box from 0.5 to 29.5 centred on 15, and the arms run from 9 to 21.
        const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        painter.setPen(QPen(theme.mode.border, 1));
        painter.setBrush(isDown() ? theme.mode.sunken : theme.mode.card);
        painter.drawEllipse(box);
        painter.setPen(QPen(theme.colorScheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
        const QPointF c = box.center();
        const qreal arm = 6;
        painter.drawLine(QPointF(c.x() - arm, c.y()), QPointF(c.x() + arm, c.y()));
        if (m_plus)
            painter.drawLine(QPointF(c.x(), c.y() - arm), QPointF(c.x(), c.y() + arm));
    }

private:
    bool m_plus;
};
} // namespace

RefundQuantitySpinner::RefundQuantitySpinner(int value, int maximum, std::function<void(int)> changed,
                                             QWidget *parent)
    : QWidget(parent), m_changed(std::move(changed)), m_minus(new StepButton(false, this)),
      m_plus(new StepButton(true, this))
{
    setObjectName(QStringLiteral("refundQuantitySpinner"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_minus->setObjectName(QStringLiteral("refundQuantityMinus"));
    m_plus->setObjectName(QStringLiteral("refundQuantityPlus"));
    m_text = OrderDetailLooks::text(QString(), AppTypeScale::titleMedium, this, 700);
    m_text->setObjectName(QStringLiteral("refundQuantityValue"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setMinimumWidth(28);
    // "−" before "+" reading the same way in both languages, as a number line does.
    setLayoutDirection(Qt::LeftToRight);
    row->addWidget(m_minus);
    row->addWidget(m_text);
    row->addWidget(m_plus);
    // The callback may be empty, and calling an empty std::function would throw, so it is tested
    // along with the room for the step.
    connect(m_minus, &QAbstractButton::clicked, this, [this] {
        if (m_value > 1 && m_changed)
            m_changed(m_value - 1);
    });
    connect(m_plus, &QAbstractButton::clicked, this, [this] {
        if (m_value < m_maximum && m_changed)
            m_changed(m_value + 1);
    });
    // This comes last because refresh() writes to the text and both buttons.
    setValues(value, maximum);
}

void RefundQuantitySpinner::setValues(int value, int maximum)
{
    // The maximum is raised to 1 first, since std::clamp needs a low bound no greater than the
    // high one. A maximum of 0 gives 1 of 1 with both buttons disabled; a value of 5 with a
    // maximum of 3 becomes 3.
    m_maximum = std::max(1, maximum);
    m_value = std::clamp(value, 1, m_maximum);
    refresh();
}

void RefundQuantitySpinner::refresh()
{
    m_text->setText(QString::number(m_value));
    m_minus->setEnabled(m_value > 1);
    m_plus->setEnabled(m_value < m_maximum);
}
