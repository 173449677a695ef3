/*
 * Shows one order line with a tick box, what was sold, what has been refunded and a quantity
 * stepper. The constructor builds the parts once; setState then sets what they show from the state
 * it is given. User input leaves through the two callbacks, and the card keeps no copy of the
 * state. A tick by itself therefore does not bring up the stepper: the owner has to answer it with
 * setState.
 */
#include "features/orders/ui/widgets/refund_line_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "features/orders/ui/widgets/refund_quantity_spinner.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_text.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

RefundLineCard::RefundLineCard(const OrderItem &item, std::function<void(bool)> toggled,
                               std::function<void(int)> quantityChanged, QWidget *parent)
    : QWidget(parent), m_item(item)
{
    auto tr = [this](const QString &en, const QString &ar) { return OrderDetailLooks::pick(this, en, ar); };
    auto *body = new QWidget;
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_check = new QCheckBox(body);
    m_check->setObjectName(QStringLiteral("refundLineCheck"));
    m_check->setAccessibleName(item.productName);
    // clicked fires for the user's clicks but not for setChecked, so setState can change the box
    // without calling back into the owner. The callback may be empty.
    connect(m_check, &QCheckBox::clicked, this, [toggled = std::move(toggled)](bool on) {
        if (toggled)
            toggled(on);
    });
    row->addWidget(m_check, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(4);
    m_name = OrderDetailLooks::text(item.productName, AppTypeScale::titleSmall, body, 600);
    m_name->setObjectName(QStringLiteral("refundLineName"));
    m_name->setMaxLines(2);
    texts->addWidget(m_name);
    m_sold = OrderDetailLooks::muted(tr(u"Quantity"_qs, u"الكمية"_qs) + u": "_qs + OrderText::plainReal(item.quantity) +
                                         u" x "_qs + Formatters::amount(item.price),
                                     AppTypeScale::bodySmall, body);
    m_sold->setObjectName(QStringLiteral("refundLineSold"));
    texts->addWidget(m_sold);
    m_refunded = OrderDetailLooks::text(QString(), AppTypeScale::labelSmall, body);
    m_refunded->setObjectName(QStringLiteral("refundLineRefunded"));
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    m_refunded->setThemedColor(light.colorScheme.error, dark.colorScheme.error);
    texts->addWidget(m_refunded);
    row->addLayout(texts, 1);

    // The two ones are only starting values; setState puts in the real ones whenever it shows the
    // stepper.
    m_spinner = new RefundQuantitySpinner(1, 1, std::move(quantityChanged), body);
    row->addWidget(m_spinner, 0, Qt::AlignVCenter);

    auto *card = new VCard(body, this);
    card->setPadding(QMargins(14, 12, 14, 12));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(card);
    // Brings the parts into agreement with a default state, so the card is consistent before the
    // owner supplies one.
    setState({});
}

void RefundLineCard::setState(const State &state)
{
    // At least one whole unit must be left. With 0 remaining the box is disabled and unticked even
    // if the state says ticked, the name fades to 0.4 opacity and the stepper is hidden.
    const bool refundable = state.remaining >= 1;
    m_check->setEnabled(refundable);
    m_check->setChecked(state.ticked && refundable);
    const AppTheme &light = AppTheme::of(Brightness::Light);
    const AppTheme &dark = AppTheme::of(Brightness::Dark);
    const qreal ink = refundable ? 1.0 : 0.4;
    m_name->setThemedColor(AppColors::withOpacity(light.mode.text, ink), AppColors::withOpacity(dark.mode.text, ink));
    const bool showRefunded = state.refunded > 0;
    m_refunded->setVisible(showRefunded);
    // The text is renewed only when it will be seen; a hidden label may keep an older amount.
    if (showRefunded)
        m_refunded->setText(OrderDetailLooks::pick(this, u"Refund"_qs, u"استرجاع"_qs) + u": "_qs +
                            OrderText::plainReal(state.refunded));
    const bool stepping = state.ticked && refundable;
    m_spinner->setVisible(stepping);
    // The stepper is given values only here, so it does not receive a remaining quantity below 1
    // from this method.
    if (stepping)
        m_spinner->setValues(state.chosen, state.remaining);
}

// This text is composed once in the constructor, and setState leaves it alone.
QString RefundLineCard::soldText() const
{
    return m_sold->text();
}
