/*
 * Paints one supplier's balance as a clickable card, drawn by hand without child widgets. The
 * constructor takes over the summary, the size hints fix the height, and the hover handlers flip a
 * flag that paintEvent() reads for the outline. Painting first turns the balance into a status and
 * a colour, then measures the end column, because the middle column gets the width that is left.
 * Positions are written as if the layout ran left to right and are mirrored in one place.
 */
#include "features/supplier_payments/ui/widgets/supplier_due_card.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/supplier_payments/ui/widgets/supplier_dues_filter_labels.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_contact_row_delegate.h"
#include "shared/widgets/v_pill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The middle column starts at 40 + 12 = 52 from the inner edge; the gap is taken once more before
// the end column.
constexpr qreal dueAvatar = 40;
constexpr qreal duePadding = 12;
constexpr qreal dueGap = 12;

QString dueWord(bool rtl, const char16_t *en, const char16_t *ar)
{
    return QString::fromUtf16(rtl ? ar : en);
}
} // namespace

SupplierDueCard::SupplierDueCard(SupplierDueSummary due, QWidget *parent)
    : QAbstractButton(parent), m_due(std::move(due))
{
    // Reads m_due, not the parameter, which has already been moved from.
    setObjectName(QStringLiteral("supplierDueCard_") + m_due.supplierId);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The name is painted and never set as the button's text, so assistive tools need it given
    // here.
    setAccessibleName(m_due.supplierName);
}

QSize SupplierDueCard::sizeHint() const
{
    // With the Fixed vertical policy this height is the one a layout gives; the 320 is a
    // preference that the Expanding policy lets grow.
    return {320, cardHeight};
}

QSize SupplierDueCard::minimumSizeHint() const
{
    return {160, cardHeight};
}

void SupplierDueCard::enterEvent(QEnterEvent *event)
{
    // The flag changes nothing on screen until update() has queued a repaint.
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SupplierDueCard::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void SupplierDueCard::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    const bool rtl = ResponsiveContext::isRtl(this);
    const BalanceStatus status = SupplierDuesFilterLabels::statusOf(m_due.balance);
    const QColor color = SupplierDuesFilterLabels::statusColor(status);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset leaves room for the half of the outline that falls outside the path; at
    // the widget's edge it would be cut off.
    const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    painter.fillPath(frame, theme.mode.card);
    painter.setPen(QPen(m_hovered ? AppColors::withOpacity(color, 0.6) : AppColors::withOpacity(color, 0.25),
                        AppStroke::hairline));
    painter.drawPath(frame);

    const QRectF inner = card.adjusted(duePadding, duePadding, -duePadding, -duePadding);
    // Takes x from the start edge and mirrors it in a right-to-left layout: x 0 and width 40 give
    // a box from inner.right() - 40 to inner.right().
    auto place = [&](qreal x, qreal y, qreal w, qreal h) {
        return QRectF(rtl ? inner.right() - x - w : inner.left() + x, inner.top() + y, w, h);
    };
    // AlignAbsolute stops Qt from swapping left and right by itself, which would undo the choice
    // made here.
    const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
    const Qt::Alignment end = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
    // Cuts text that is too wide with an ellipsis, and leaves its font and pen set on the painter.
    auto text = [&](const QRectF &box, const QString &value, const QFont &font, const QColor &pen,
                    Qt::Alignment align) {
        painter.setFont(font);
        painter.setPen(pen);
        painter.drawText(box, int(Qt::AlignVCenter | Qt::TextSingleLine | align),
                         QFontMetricsF(font).elidedText(value, Qt::ElideRight, box.width()));
    };

    const QRectF avatar = place(0, (inner.height() - dueAvatar) / 2, dueAvatar, dueAvatar);
    // The outline's pen is still set and would draw a ring around the tile.
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(color, 0.14));
    painter.drawEllipse(avatar);
    text(avatar, VContactRowDelegate::initialOf(m_due.supplierName), AppTextStyle::sans(16, 700).font(), color,
         Qt::AlignHCenter);

    // The end column: what is left over the status pill.
    const QFont amountFont = AppTextStyle::sans(15, 800).font();
    const QFont pillFont = AppTextStyle::sans(11, 600).font();
    // The sign is dropped; the colour and the pill's word tell which way the balance goes.
    const QString amount = Formatters::amount(std::abs(m_due.balance));
    const QString pill = SupplierDuesFilterLabels::cardStatus(status, rtl);
    // The text is centred, so the extra 16 gives 8 on each side.
    const qreal pillWidth = std::ceil(QFontMetricsF(pillFont).horizontalAdvance(pill)) + 16;
    // The wider of the amount and the pill sets the column; the spare 2 keeps rounding from
    // eliding the amount.
    const qreal endWidth = std::max(std::ceil(QFontMetricsF(amountFont).horizontalAdvance(amount)) + 2, pillWidth);
    text(place(inner.width() - endWidth, 6, endWidth, 22), amount, amountFont, color, end);
    const QRectF pillBox = place(inner.width() - pillWidth, 34, pillWidth, 20);
    VPill::paint(painter, pillBox, AppColors::withOpacity(color, 0.14));
    text(pillBox, pill, pillFont, color, Qt::AlignHCenter);

    // The middle: the name over the two figures.
    const qreal middleX = dueAvatar + dueGap;
    // A card 160 wide has an inner width of 135, so an end column of 80 leaves 135 - 52 - 80 - 12
    // = -9, which becomes 0. At 320 the same column leaves 151.
    const qreal middleWidth = std::max<qreal>(0, inner.width() - middleX - endWidth - dueGap);
    text(place(middleX, 4, middleWidth, 22), m_due.supplierName, AppTextStyle::sans(14, 700).font(), theme.mode.text,
         start);
    const QFont labelFont = AppTextStyle::sans(10, 400).font();
    const QFont valueFont = AppTextStyle::sans(12, 600).font();
    const qreal statWidth = middleWidth / 2;
    const QString purchases = dueWord(rtl, u"Purchases", u"المشتريات");
    const QString payments = dueWord(rtl, u"Payments", u"الدفعات");
    const QColor faint = theme.mode.text2;
    text(place(middleX, 30, statWidth, 14), purchases, labelFont, faint, start);
    text(place(middleX, 44, statWidth, 16), Formatters::amount(m_due.totalCredit), valueFont, faint, start);
    text(place(middleX + statWidth, 30, statWidth, 14), payments, labelFont, faint, start);
    text(place(middleX + statWidth, 44, statWidth, 16), Formatters::amount(m_due.totalDebit), valueFont, faint, start);
}
