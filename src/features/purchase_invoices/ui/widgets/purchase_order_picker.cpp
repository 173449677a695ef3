/*
 * Offers purchase orders in a draggable sheet and hands the chosen one back to a waiting
 * coroutine. A database watch feeds show(), which filters and ranks the orders, starts a read for
 * each supplier not asked for before, and sets the row count. The row delegate keeps no data: it
 * paints from the picker's orders and supplier names by row number, so the row count and m_orders
 * have to stay in step. A supplier name that arrives later only causes a repaint.
 */
#include "features/purchase_invoices/ui/widgets/purchase_order_picker.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/theme/app_theme.h"
#include "features/contacts/data/contact_repository.h"
#include "features/purchase_orders/data/purchase_order_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QFrame>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {
constexpr VSheet::DragRange poPickerHeights{0.3, 0.6, 0.9};
const QColor poPickerGreen = QColor::fromRgb(0xFF16A34A);
const QColor poPickerAmber = QColor::fromRgb(0xFFF59E0B);

// Lower ranks come first in offered(). A status without a rank of its own shares 2, so it lands
// after the drafts instead of being dropped.
int poPickerRank(const QString &status)
{
    if (status == u"approved")
        return 0;
    if (status == u"draft")
        return 1;
    return 2;
}

// The order's icon on a tinted tile, its number with the stored status on a pill over the
// supplier's name, and the total at the end.
class PoPickerRowDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference, not a copy, so the picker has to outlive the delegate.
    PoPickerRowDelegate(const PurchaseOrderPicker &picker, QObject *parent)
        : QStyledItemDelegate(parent), m_picker(picker)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), PurchaseOrderPicker::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const PurchaseOrder &order = m_picker.orderAt(index.row());
        const AppTheme &theme = AppTheme::of(&m_picker);
        const bool approved = order.status == u"approved";
        const Qt::LayoutDirection direction = option.direction;
        const bool rtl = direction == Qt::RightToLeft;
        // Of the 64 px row, 58 are painted, which leaves 6 px between the highlights of
        // neighbouring rows.
        const QRect box = option.rect.adjusted(0, 3, 0, -3);
        // Positions below are worked out left to right and mirrored inside the box here. In a box
        // 300 wide starting at 0, the 40 px tile at 8 moves to 252 in a right-to-left layout.
        auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, box, logical); };
        // Without AlignAbsolute the painter, itself set to right-to-left, would mirror the
        // alignment a second time and undo the swap made here.
        const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment end = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        // The view paints its rows with one painter, so the font, pen, brush and direction set
        // below have to be undone by restore() at the end.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(direction);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme.mode.sunken);
            painter->drawRoundedRect(QRectF(box), 12, 12);
        }
        const int edge = 40;
        const QColor tone = approved ? poPickerGreen : theme.mode.text2;
        const QRect tile = visual(QRect(box.left() + 8, box.top() + (box.height() - edge) / 2, edge, edge));
        painter->setPen(Qt::NoPen);
        painter->setBrush(AppColors::withOpacity(tone, 0.12));
        painter->drawRoundedRect(QRectF(tile), 10, 10);
        const int glyph = 22;
        // QRect::center() rounds down for an even size, hence the + 1: in a tile from 0 to 39 the
        // centre is 19, and 19 - 11 + 1 = 9 leaves 9 px on both sides of the 22 px glyph.
        painter->drawPixmap(QRect(tile.center().x() - glyph / 2 + 1, tile.center().y() - glyph / 2 + 1, glyph, glyph),
                            VIcon::toPixmap(VIcons::invoice, glyph, tone, painter->device()->devicePixelRatioF()));

        const QFont amountFont = AppTextStyle::sans(14, 700).font();
        const QString amount = QString::number(order.totalAmount, 'f', 2);
        // The total is measured first and not shortened; the number and the supplier's name share
        // the width it leaves.
        const int amountWidth = QFontMetrics(amountFont).horizontalAdvance(amount) + 4;
        const QRect amountBox = visual(QRect(box.right() - 8 - amountWidth, box.top(), amountWidth, box.height()));
        painter->setFont(amountFont);
        painter->setPen(theme.mode.text);
        painter->drawText(amountBox, int(end | Qt::AlignVCenter | Qt::TextSingleLine), amount);

        const int textStart = box.left() + 8 + edge + 12;
        const int textEnd = box.right() - 8 - amountWidth - 10;
        // In a very narrow row the end can fall before the start, so the width stops at 0. The
        // height of 58 - 18 = 40 gives two lines of 20.
        const QRect text(textStart, box.top() + 9, std::max(0, textEnd - textStart), box.height() - 18);
        const QRect firstLine(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect secondLine(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);

        const QFont numberFont = AppTextStyle::mono(13, 700).font();
        const QFont pillFont = AppTextStyle::sans(10, 700).font();
        const QFontMetrics pillMetrics(pillFont);
        // The pill is measured before the number, which is then elided to leave room for it: on a
        // line of 200 with a pill of 60, the number gets at most 200 - 60 - 8 = 132.
        const QSize pillSize =
            VPill::sizeFor(QSizeF(pillMetrics.horizontalAdvance(order.status) + 2, pillMetrics.height()), 7, 1);
        const QFontMetrics numberMetrics(numberFont);
        const QString number = numberMetrics.elidedText(order.poNumber, Qt::ElideRight,
                                                        std::max(0, firstLine.width() - pillSize.width() - 8));
        const int numberWidth = numberMetrics.horizontalAdvance(number) + 2;
        painter->setFont(numberFont);
        painter->drawText(visual(QRect(firstLine.left(), firstLine.top(), numberWidth, firstLine.height())),
                          int(start | Qt::AlignVCenter | Qt::TextSingleLine), number);
        const QColor pillColor = approved ? poPickerGreen : poPickerAmber;
        // Placed after the number's painted width, not at the line's end, so the pill follows a
        // short number closely.
        const QRectF pill(
            visual(QRect(firstLine.left() + numberWidth + 8, firstLine.center().y() - pillSize.height() / 2,
                         pillSize.width(), pillSize.height())));
        VPill::paint(*painter, pill, AppColors::withOpacity(pillColor, 0.16));
        // The ink moves away from the background, lighter on dark and darker on light, to stay
        // readable on the faint tint of the same colour.
        const QColor pillInk = theme.brightness() == Brightness::Dark ? pillColor.lighter(130) : pillColor.darker(150);
        VPill::paintLabel(*painter, VPill::contentBox(pill, 7, 1), order.status, pillFont, pillInk, Qt::LeftToRight,
                          Qt::AlignCenter);

        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        painter->setFont(nameFont);
        painter->setPen(theme.mode.text2);
        painter->drawText(
            visual(secondLine), int(start | Qt::AlignVCenter | Qt::TextSingleLine),
            QFontMetrics(nameFont).elidedText(m_picker.supplierText(order), Qt::ElideRight, secondLine.width()));
        painter->restore();
    }

private:
    const PurchaseOrderPicker &m_picker;
};
} // namespace

QCoro::Task<std::optional<PurchaseOrder>> PurchaseOrderPicker::pick(QWidget *context, AppScope &scope)
{
    if (!context)
        co_return std::nullopt;
    auto *picker = new PurchaseOrderPicker(scope, context->window());
    // The parent is the window, whose direction may differ from that of the widget that asked, so
    // the latter's is set explicitly.
    picker->setLayoutDirection(context->layoutDirection());
    VSheet::openDraggable(context, picker, poPickerHeights);
    // The choice is read off the picker itself. m_chosen stays empty unless choose() ran, which is
    // how a dismissed sheet yields none.
    auto closed = untilSheetClosed<PurchaseOrderPicker, std::optional<PurchaseOrder>>(
        picker, [](const PurchaseOrderPicker &open) { return open.chosen(); });
    co_return co_await closed;
}

PurchaseOrderPicker::PurchaseOrderPicker(AppScope &scope, QWidget *parent)
    : VPickerFrame({.namePrefix = u"poPicker"_qs,
                    .title = ResponsiveContext::localized(parent, u"Purchase Orders"_qs, u"أوامر الشراء"_qs),
                    .emptyText = ResponsiveContext::localized(parent, u"No data available"_qs, u"لا توجد بيانات"_qs)},
                   parent),
      m_scope(scope)
{
    setObjectName(QStringLiteral("purchaseOrderPicker"));
    auto *divider = new QFrame(this);
    divider->setObjectName(QStringLiteral("poPickerDivider"));
    divider->setFixedHeight(1);
    // HexArgb keeps the border colour's alpha, which a plain name() would drop.
    divider->setStyleSheet(
        QStringLiteral("background: %1;").arg(AppTheme::of(parent).mode.border.name(QColor::HexArgb)));
    addAboveList(divider);
    setRowDelegate(new PoPickerRowDelegate(*this, list()));
    // Holds because the delegate gives each row the same height; rows of varying height would need
    // this turned off.
    list()->setUniformItemSizes(true);
    // Until the first list arrives the sheet says there is nothing, as it does for no order.
    setRows(0);
    // The callback holds a bare this, so the watch must not outlive the picker. As the last
    // member, m_watch is destroyed first, before the lists that show() writes to.
    m_watch = scope.service<PurchaseOrderRepository>().watchAll(
        [this](const std::vector<PurchaseOrder> &orders) { show(orders); });
}

// Defined here because the header only forward-declares QueryWatch, and unique_ptr needs the
// complete type to delete it.
PurchaseOrderPicker::~PurchaseOrderPicker() = default;

std::vector<PurchaseOrder> PurchaseOrderPicker::offered(std::vector<PurchaseOrder> orders)
{
    std::erase_if(
        orders, [](const PurchaseOrder &order) { return order.status == u"cancelled" || order.status == u"received"; });
    // Stable: within a rank the repository's order, newest date first, stays.
    std::stable_sort(orders.begin(), orders.end(), [](const PurchaseOrder &a, const PurchaseOrder &b) {
        // Received, sent, draft, approved comes out as approved, draft, sent.
        return poPickerRank(a.status) < poPickerRank(b.status);
    });
    return orders;
}

QString PurchaseOrderPicker::routeFor(const PurchaseOrder &order)
{
    return order.status == u"approved" ? QStringLiteral("purchase-invoice") : QStringLiteral("purchase-order-detail");
}

QString PurchaseOrderPicker::supplierText(const PurchaseOrder &order) const
{
    if (order.supplierId.isEmpty())
        return QStringLiteral("—");
    // A missing key means the read has not finished; a key without a value means it finished and
    // found no contact. That difference is why m_names holds optionals.
    const auto found = m_names.constFind(order.supplierId);
    if (found == m_names.constEnd())
        return QStringLiteral("...");
    return found->value_or(QStringLiteral("—"));
}

void PurchaseOrderPicker::choose(int row)
{
    // A copy, so a later update that replaces m_orders cannot change or invalidate what the caller
    // receives.
    m_chosen = orderAt(row);
}

void PurchaseOrderPicker::show(const std::vector<PurchaseOrder> &orders)
{
    m_orders = offered(orders);
    for (const PurchaseOrder &order : m_orders) {
        // The id is marked before its read starts, so three orders from one supplier cause one
        // read, and later updates of the list do not repeat it.
        if (!order.supplierId.isEmpty() && !m_asked.contains(order.supplierId)) {
            m_asked.insert(order.supplierId);
            (void)readSupplier(order.supplierId);
        }
    }
    // Only after m_orders is replaced, since rows are looked up in it by index.
    setRows(int(m_orders.size()));
}

// The id is taken by value because it is used after the wait, when show() may have replaced the
// order it came from.
QCoro::Task<void> PurchaseOrderPicker::readSupplier(QString supplierId)
{
    QPointer<PurchaseOrderPicker> self(this);
    auto reading = m_scope.service<ContactRepository>().getById(supplierId);
    const std::optional<Contact> contact = co_await reading;
    // The sheet can close while the contact is read. No member may be touched after the wait until
    // this check has passed.
    if (!self)
        co_return;
    m_names.insert(supplierId, contact ? std::optional<QString>(contact->name) : std::nullopt);
    // The name is not part of the rows set by setRows(), so the view has to be told to paint
    // again.
    list()->viewport()->update();
}
