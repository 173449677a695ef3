/*
 * Lays out one icon, label and value line, where either a trailing widget or a value text is made,
 * never both. The constructor settles which, and the accessors rely on it: the pointer of the one
 * not made stays null. Children belong to the row through Qt's parent ownership.
 */
#include "features/orders/ui/widgets/order_detail_row.h"

#include "core/theme/app_theme.h"
#include "features/orders/ui/widgets/order_detail_looks.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPainter>

namespace {
// The row's muted icon.
class Glyph : public QWidget
{
public:
    Glyph(OrderDetailIcon icon, QWidget *parent) : QWidget(parent), m_icon(std::move(icon)) { setFixedSize(18, 18); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The muted colour is read at paint time, so the glyph stores just its icon.
        OrderDetailLooks::paintIcon(painter, m_icon, QRectF(rect()), AppTheme::of(this).mode.text2);
    }

private:
    OrderDetailIcon m_icon;
};
} // namespace

OrderDetailRow::OrderDetailRow(OrderDetailIcon icon, const QString &label, const QString &value, QWidget *trailing,
                               std::optional<QColor> valueColor, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(new Glyph(std::move(icon), this), 0, Qt::AlignVCenter);
    m_label = OrderDetailLooks::muted(label, AppTypeScale::bodyMedium, this);
    m_label->setMaxLines(2);
    row->addWidget(m_label, 1, Qt::AlignVCenter);
    // A trailing widget wins: it is reparented to the row, which then owns it, and the value and
    // its colour are ignored. Returning here leaves m_value null.
    if (trailing) {
        trailing->setParent(this);
        m_trailing = trailing;
        row->addWidget(trailing, 0, Qt::AlignVCenter);
        return;
    }
    m_value = valueColor ? OrderDetailLooks::coloured(value, AppTypeScale::bodyMedium, *valueColor, this, 600)
                         : OrderDetailLooks::text(value, AppTypeScale::bodyMedium, this, 600);
    m_value->setMaxLines(2);
    m_value->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    row->addWidget(m_value, 0, Qt::AlignVCenter);
}

QString OrderDetailRow::label() const
{
    return m_label->text();
}

QString OrderDetailRow::value() const
{
    // Null when a trailing widget was given, hence the empty string.
    return m_value ? m_value->text() : QString();
}
