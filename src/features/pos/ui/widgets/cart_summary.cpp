/*
 * Lays out the cart's totals as a column of caption, figure and symbol rows, and fills them from a
 * copy of the cart. The constructor builds the labels without figures and finishes with
 * setCart({}), so the widget starts out showing an empty cart. After that setCart writes the
 * figures, decides on the discount row and connects or disconnects the checkout button, then ends
 * in refreshSymbol. The symbol has its own method so that a currency change can be shown without a
 * new cart.
 */
#include "features/pos/ui/widgets/cart_summary.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/currency/data/currency_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dashed_divider.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {
// Shared by the total rows and the grand total, so that the currency symbol looks the same in all
// of them.
AppTextStyle symbolStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted);
}

// The hairline above the grand total, in the border colour of the theme it is shown in.
class ThinRule : public QWidget
{
public:
    explicit ThinRule(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The border colour is looked up at each paint, so after a theme change a repaint is
        // enough.
        painter.fillRect(rect(), AppTheme::of(this).mode.border);
    }
};
} // namespace

CartSummary::CartSummary(AppScope &scope, std::function<void()> onCheckout, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_onCheckout(std::move(onCheckout))
{
    setObjectName(QStringLiteral("cartSummary"));
    // Hides QObject::tr inside this constructor. The captions are chosen here once and not set
    // again, so another language needs a new CartSummary.
    auto tr = [parent](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(parent, english, arabic);
    };
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(16, 8, 16, 16);
    column->setSpacing(6);
    column->addWidget(new VDashedDivider(this));
    column->addSpacing(4);

    // Without a colour of their own, the rows follow the theme's text colour.
    m_subtotal = totalRow(u"cartSummarySubtotal"_qs, tr(u"Subtotal"_qs, u"المجموع الفرعي"_qs), {});
    column->addWidget(m_subtotal.box);
    m_tax = totalRow(u"cartSummaryTax"_qs, tr(u"Tax"_qs, u"الضريبة"_qs), {});
    column->addWidget(m_tax.box);
    // The minus is a prefix kept with the row, so show() takes the discount as a positive amount.
    m_discount = totalRow(u"cartSummaryDiscount"_qs, tr(u"Discount"_qs, u"الخصم"_qs), AppColors::danger, u"-"_qs);
    column->addWidget(m_discount.box);

    auto *rule = new ThinRule(this);
    column->addSpacing(2);
    column->addWidget(rule);
    column->addSpacing(2);

    auto *grand = new QWidget(this);
    grand->setObjectName(QStringLiteral("cartSummaryGrandTotalRow"));
    auto *grandRow = new QHBoxLayout(grand);
    grandRow->setContentsMargins(0, 0, 0, 0);
    grandRow->setSpacing(6);
    auto *grandCaption = new VText(tr(u"Grand Total"_qs, u"الإجمالي النهائي"_qs),
                                   AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), grand);
    grandRow->addWidget(grandCaption);
    grandRow->addStretch(1);
    m_grandTotal = new VMonoText(QString(), VMonoSize::lg, grand);
    m_grandTotal->setObjectName(QStringLiteral("cartSummaryGrandTotal"));
    m_grandTotal->setFontWeight(700);
    grandRow->addWidget(m_grandTotal, 0, Qt::AlignVCenter);
    m_grandSymbol = new VText(QString(), symbolStyle(), grand);
    grandRow->addWidget(m_grandSymbol, 0, Qt::AlignVCenter);
    column->addWidget(grand);
    column->addSpacing(8);

    m_checkout = new VButton(u"F9 · "_qs + tr(u"Proceed to Checkout"_qs, u"متابعة الدفع"_qs), VButtonVariant::primary,
                             VButtonSize::lg, this);
    m_checkout->setObjectName(QStringLiteral("cartCheckoutButton"));
    m_checkout->setDsIcon(VIcons::cash);
    m_checkout->setFullWidth(true);
    column->addWidget(m_checkout);
    // Has to come last: setCart writes to the rows, the grand total and the button made above.
    setCart({});
}

// The returned box is a child of this widget but in no layout yet; the caller places it in the
// column. An invalid colour stands for none, and then the figure keeps the colour VMonoText gives
// it.
CartSummary::Row CartSummary::totalRow(const QString &objectName, const QString &caption, const QColor &color,
                                       const QString &sign)
{
    Row row;
    row.sign = sign;
    row.box = new QWidget(this);
    row.box->setObjectName(objectName);
    auto *line = new QHBoxLayout(row.box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(6);
    auto *label = new VText(caption, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, color), row.box);
    line->addWidget(label);
    line->addStretch(1);
    row.amount = new VMonoText(QString(), VMonoSize::md, row.box);
    row.amount->setObjectName(objectName + u"Amount"_qs);
    if (color.isValid())
        row.amount->setColor(color);
    line->addWidget(row.amount, 0, Qt::AlignVCenter);
    row.symbol = new VText(QString(), symbolStyle(), row.box);
    line->addWidget(row.symbol, 0, Qt::AlignVCenter);
    return row;
}

// An empty sign leaves the formatted figure as it is; the discount row is the one that passes a
// sign.
void CartSummary::show(Row &row, double amount)
{
    // The sign stays with the figures, which read left to right in both languages.
    row.amount->setText(row.sign + Formatters::amount(amount));
}

void CartSummary::setCart(const CartState &cart)
{
    m_cart = cart;
    show(m_subtotal, cart.subtotal());
    show(m_tax, cart.totalTax());
    show(m_discount, cart.totalDiscount());
    // A hidden box also gives up its place and spacing in the column, so no gap is left between
    // the tax and the rule.
    m_discount.box->setVisible(cart.totalDiscount() > 0);
    m_grandTotal->setText(Formatters::amount(cart.grandTotal()));
    // With an empty cart the button holds an empty handler, so a press cannot reach m_onCheckout.
    if (cart.isEmpty())
        m_checkout->setOnPressed({});
    else
        m_checkout->setOnPressed([this] {
            // Calling an empty std::function throws, so a summary made without a checkout handler
            // must skip the call.
            if (m_onCheckout)
                m_onCheckout();
        });
    refreshSymbol();
}

void CartSummary::refreshSymbol()
{
    // Read from the repository on each call and not kept here, so the next setCart also picks up a
    // changed symbol.
    const QString symbol = m_scope.service<CurrencyRepository>()->baseCurrencySymbol();
    for (Row *row : {&m_subtotal, &m_tax, &m_discount})
        row->symbol->setText(symbol);
    m_grandSymbol->setText(symbol);
}
