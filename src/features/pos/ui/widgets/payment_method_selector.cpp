/*
 * Shows the payment methods as painted cards and keeps them in step with CheckoutSelections. A tap
 * or key press only writes the method there; the change signal then runs showSelection(), which
 * tells each card whether it is chosen, so a change made elsewhere shows in the same way. Each
 * card animates one number between 0 and 1, and its border, tint and ink are all derived from that
 * number. The cash card's second line follows the main cash lookup through a signal of its own.
 */
#include "features/pos/ui/widgets/payment_method_selector.h"

#include "core/app_scope.h"
#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "features/pos/providers/checkout_provider.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <chrono>
#include <functional>

namespace {
constexpr std::chrono::milliseconds selectionDuration{200};
constexpr int cardHeight = 84;
constexpr int cardGap = 8;
constexpr int methodIconSize = 22;
constexpr int paddingX = 8;

// The methods showSelection() walks through. One left out would keep its old look when the choice
// changes.
constexpr std::array methods{PaymentMethod::cash, PaymentMethod::card, PaymentMethod::bankTransfer};

// Maps a method to its place in m_cards, so no code relies on the enum's numeric values. Cash
// leaves the switch and gets 0; the results must stay within the array's three places.
std::size_t slot(PaymentMethod method)
{
    switch (method) {
    case PaymentMethod::card:
        return 1;
    case PaymentMethod::bankTransfer:
        return 2;
    case PaymentMethod::cash:
        break;
    }
    return 0;
}

// Moves each channel, alpha included, in a straight line: t of 0 gives the first colour and 1 the
// second. A red of 0.2 going to 0.8 is 0.2 + 0.6 * 0.5 = 0.5 halfway.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}
} // namespace

// One method: its icon, its label and an optional second line, centred, each on one line.
class PaymentMethodSelector::Card : public QWidget
{
public:
    Card(VIconData icon, QString label, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_label(std::move(label)),
          m_animation(AppMotion::makeAnimation(this, selectionDuration, QEasingCurve::InOutQuad))
    {
        setFixedHeight(cardHeight);
        // Equal shares of the row, whatever the labels' lengths.
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setCursor(Qt::PointingHandCursor);
        // Lets the card be reached by Tab as well as by click, which keyPressEvent() needs in
        // order to receive keys.
        setFocusPolicy(Qt::StrongFocus);
        // The label is painted, not held in a child widget, so assistive tools learn it only from
        // here.
        setAccessibleName(m_label);
        // Each animation step stores the progress and asks for a repaint; paintEvent() reads
        // nothing else of the animation.
        connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            m_shown = value.toReal();
            update();
        });
    }

    std::function<void()> onTap;
    // Reports the new state at once, even while the card is still fading towards it.
    bool isSelected() const { return m_selected; }
    const QString &secondLine() const { return m_secondLine; }

    void setSelected(bool selected, bool animate)
    {
        // A repeated call with the same state leaves a running animation to finish instead of
        // restarting it.
        if (selected == m_selected)
            return;
        m_selected = selected;
        m_animation->stop();
        const qreal target = selected ? 1.0 : 0.0;
        // Without animation, or with a duration of zero, the end look is set directly, since no
        // animation steps would be there to bring it about.
        if (!animate || m_animation->duration() <= 0) {
            m_shown = target;
            update();
            return;
        }
        // Starts from the look on screen, not from the opposite end. If a card is deselected at
        // 0.6, it fades from 0.6 to 0 without a jump.
        m_animation->setStartValue(m_shown);
        m_animation->setEndValue(target);
        m_animation->start();
    }
    void setSecondLine(const QString &line)
    {
        m_secondLine = line;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        const QColor primary = theme.colorScheme.primary;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);

        // The border grows from 1 to 2 pixels with the selection. A stroke lies half on each side
        // of its path, so the box is drawn in by half the border: at 0.5 the border is 1.5 and the
        // inset 0.75, which keeps the stroke inside the widget.
        const qreal border = 1.0 + m_shown;
        const QRectF box = QRectF(rect()).adjusted(border / 2, border / 2, -border / 2, -border / 2);
        QPainterPath outline;
        outline.addRoundedRect(box, AppRadius::largeTile, AppRadius::largeTile);
        painter.fillPath(outline, theme.mode.card);
        // The tint lies over the card's own fill and grows with the progress: opacity 0.04
        // halfway, 0.08 when chosen.
        painter.fillPath(outline, AppColors::withOpacity(primary, 0.08 * m_shown));
        painter.strokePath(outline, QPen(blend(theme.mode.border, primary, m_shown), border));

        const QColor ink = blend(theme.mode.text, primary, m_shown);
        const QFont labelFont = AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(600).font();
        const QFont lineFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).font();
        const QFontMetrics labelMetrics(labelFont);
        const QFontMetrics lineMetrics(lineFont);
        const int gap = 6;
        const int block =
            methodIconSize + gap + labelMetrics.height() + (m_secondLine.isEmpty() ? 0 : lineMetrics.height());
        int top = (height() - block) / 2;
        painter.drawPixmap(QRect((width() - methodIconSize) / 2, top, methodIconSize, methodIconSize),
                           VIcon::toPixmap(m_icon, methodIconSize, blend(theme.mode.text2, primary, m_shown),
                                           painter.device()->devicePixelRatioF()));
        top += methodIconSize + gap;
        // Never below zero, even when the row squeezes a card narrower than its two paddings.
        const int textWidth = std::max(0, width() - 2 * paddingX);
        painter.setFont(labelFont);
        painter.setPen(ink);
        painter.drawText(QRect(paddingX, top, textWidth, labelMetrics.height()), Qt::AlignCenter | Qt::TextSingleLine,
                         labelMetrics.elidedText(m_label, Qt::ElideRight, textWidth));
        top += labelMetrics.height();
        if (!m_secondLine.isEmpty()) {
            painter.setFont(lineFont);
            painter.setPen(theme.mode.text2);
            painter.drawText(QRect(paddingX, top, textWidth, lineMetrics.height()),
                             Qt::AlignCenter | Qt::TextSingleLine,
                             lineMetrics.elidedText(m_secondLine, Qt::ElideRight, textWidth));
        }
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // As with a button, letting go outside the card cancels the tap.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onTap)
            onTap();
    }
    void keyPressEvent(QKeyEvent *event) override
    {
        // Return and the keypad's Enter are separate keys in Qt. Keys not used here go to the base
        // class, which leaves them for the parent widget.
        if ((event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
            onTap) {
            onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }
    void changeEvent(QEvent *event) override
    {
        // Colours are looked up while painting, so a repaint is enough to take on a changed
        // palette.
        if (event->type() == QEvent::PaletteChange)
            update();
        QWidget::changeEvent(event);
    }

private:
    VIconData m_icon;
    QString m_label;
    QString m_secondLine;
    QVariantAnimation *m_animation;
    bool m_selected = false;
    // How far the card looks chosen, 0 to 1, while the change runs.
    qreal m_shown = 0;
};

PaymentMethodSelector::PaymentMethodSelector(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_selections(scope.service<CheckoutSelections>()), m_mainCash(scope.service<MainCashAccount>())
{
    setObjectName(QStringLiteral("paymentMethodSelector"));
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    auto *title = new VText(tr(u"Payment Method"_qs, u"طريقة الدفع"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), this);
    title->setObjectName(QStringLiteral("paymentMethodTitle"));
    column->addWidget(title);

    auto *row = new QHBoxLayout;
    row->setSpacing(cardGap);
    // The order here is the order of the cards in the row; slot() alone decides where each is
    // stored.
    const struct
    {
        PaymentMethod method;
        VIconData icon;
        QString english;
        QString arabic;
        const char *name;
    } faces[] = {
        {PaymentMethod::cash, VIcons::cash, u"Cash"_qs, u"نقدي"_qs, "paymentCardCash"},
        {PaymentMethod::card, VIcons::invoice, u"Card"_qs, u"بطاقة"_qs, "paymentCardCard"},
        {PaymentMethod::bankTransfer, VIcons::report, u"Bank Transfer"_qs, u"تحويل بنكي"_qs, "paymentCardBank"},
    };
    for (const auto &face : faces) {
        auto *card = new Card(face.icon, tr(face.english, face.arabic), this);
        card->setObjectName(QString::fromLatin1(face.name));
        const PaymentMethod method = face.method;
        // The method is captured by value because the loop variable is gone by the time of a tap.
        // The card isn't marked here: that happens when the selections report the change.
        card->onTap = [this, method] { m_selections.setSelectedPayment(method); };
        m_cards[slot(method)] = card;
        // Equal stretch, together with the cards' ignored size hints, is what makes the widths
        // equal.
        row->addWidget(card, 1);
    }
    column->addLayout(row);

    connect(&m_selections, &CheckoutSelections::selectedPaymentChanged, this, [this] { showSelection(true); });
    // Connected before read() is called below, so a result reported during that call isn't missed.
    connect(&m_mainCash, &CheckoutLookup::changed, this, &PaymentMethodSelector::showCashAccount);
    // The first paint shows the chosen card as it is, without running the change.
    showSelection(false);
    // Shows whatever the lookup already holds; a later result arrives through its changed signal.
    showCashAccount();
    m_mainCash.read();
}

// Not null once the constructor is done, since its three faces fill the three slots. The card
// stays owned by the selector.
QWidget *PaymentMethodSelector::card(PaymentMethod method) const
{
    return m_cards[slot(method)];
}

bool PaymentMethodSelector::isSelected(PaymentMethod method) const
{
    return m_cards[slot(method)]->isSelected();
}

QString PaymentMethodSelector::secondLine(PaymentMethod method) const
{
    return m_cards[slot(method)]->secondLine();
}

// Goes through all cards, so the former choice is switched off in the same pass as the new one is
// switched on. Cards whose state is unchanged return early.
void PaymentMethodSelector::showSelection(bool animate)
{
    const PaymentMethod chosen = m_selections.selectedPayment();
    for (PaymentMethod method : methods)
        m_cards[slot(method)]->setSelected(method == chosen, animate);
}

// The value is read only when the lookup is ready and holds one. In other cases an empty string
// clears the line, so an earlier code doesn't linger.
void PaymentMethodSelector::showCashAccount()
{
    // Nothing while it loads, without such an account, or when two claim the role.
    const bool known = m_mainCash.status() == CheckoutLookup::Status::ready && m_mainCash.value();
    m_cards[slot(PaymentMethod::cash)]->setSecondLine(known ? m_mainCash.value()->code : QString());
}
