/*
 * Lets the user search a list of orders and hands the chosen one back to the awaiting caller. The
 * orders stay in place in m_orders, while filter() rebuilds m_shown, the list of indexes that
 * match the search. A row number is a position in m_shown, so painting, choosing and the per-row
 * check all go through orderAt(). Orders already returned in full stay in the list but are drawn
 * differently and fail that check.
 */
#include "features/returns/ui/widgets/return_order_picker_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/orders/data/order_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
constexpr VSheet::DragRange orderPickerHeights{0.25, 0.7, 0.95};

// A tinted tile with the order's icon, the number (and its mark) over the amount and date, and a
// chevron or, for an order returned in full, a block sign at the end.
class OrderRowDelegate : public QStyledItemDelegate
{
public:
    // The delegate keeps a reference to the sheet and reads orders from it while painting, so it
    // must not outlive the sheet.
    OrderRowDelegate(const ReturnOrderPickerSheet &sheet, QObject *parent) : QStyledItemDelegate(parent), m_sheet(sheet)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), ReturnOrderPickerSheet::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Order &order = m_sheet.orderAt(index.row());
        const AppTheme &theme = AppTheme::of(&m_sheet);
        const AppColorScheme &scheme = theme.colorScheme;
        const bool full = ReturnOrderPickerSheet::isFullyReturned(order);
        const Qt::LayoutDirection direction = option.direction;
        const bool rtl = direction == Qt::RightToLeft;
        const QRect box = option.rect.adjusted(0, 3, 0, -3);
        // Positions below are worked out as if the row ran left to right, then mirrored inside the
        // box for Arabic: 10 from the left edge becomes 10 from the right. Each rectangle must
        // pass through this once, since a second pass would undo it.
        auto visual = [&](const QRect &logical) { return QStyle::visualRect(direction, box, logical); };
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(direction);
        // A full return takes precedence over hover and selection, so such a row shows no
        // highlight under the pointer.
        if (full) {
            // Stays in force until restore(), so the icons, texts and badge drawn later fade as
            // well, and it multiplies with the tint's own alpha.
            painter->setOpacity(ReturnOrderPickerSheet::fullOpacity);
            QColor tint = scheme.errorContainer;
            tint.setAlphaF(0.35);
            painter->setPen(Qt::NoPen);
            painter->setBrush(tint);
            painter->drawRoundedRect(QRectF(box), 12, 12);
        } else if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected)) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(theme.mode.sunken);
            painter->drawRoundedRect(QRectF(box), 12, 12);
        }

        const int side = 10;
        const int edge = ReturnOrderPickerSheet::tileEdge;
        const QRect tile = visual(QRect(box.left() + side, box.top() + (box.height() - edge) / 2, edge, edge));
        painter->setPen(Qt::NoPen);
        painter->setBrush(full ? scheme.errorContainer : scheme.primaryContainer);
        painter->drawRoundedRect(QRectF(tile), 10, 10);
        const int glyph = 22;
        // Rendered at the device's pixel ratio so the icon stays sharp on high-density screens,
        // while its size in the row remains 22 logical pixels.
        const QPixmap icon = VIcon::toPixmap(full ? VIcons::exchange : VIcons::invoice, glyph,
                                             full ? scheme.error : scheme.primary, painter->device()->devicePixelRatioF());
        // For an even size, QRect::center() lies half a pixel before the true middle, which the 1
        // makes up for. In a tile 40 wide the centre is 19, the icon starts at 19 - 11 + 1 = 9,
        // and 9 pixels remain on both sides.
        painter->drawPixmap(QRect(tile.center().x() - glyph / 2 + 1, tile.center().y() - glyph / 2 + 1, glyph, glyph),
                            icon);

        const int trailing = 20;
        // QRect::right() is the last pixel inside, hence the 1. In a box of 300 starting at 0 it
        // is 299, so the icon starts at 270, ends at 289 and leaves 10 pixels free.
        const QRect trailingBox =
            visual(QRect(box.right() - side - trailing + 1, box.top() + (box.height() - trailing) / 2, trailing, trailing));
        // Mirroring moves the rectangle but does not flip the picture, so the chevron has to be
        // picked by direction.
        const VIconData trailingIcon = full ? VIcons::block : (rtl ? VIcons::chevLeft : VIcons::chevRight);
        painter->drawPixmap(trailingBox, VIcon::toPixmap(trailingIcon, trailing, full ? scheme.error : theme.mode.text2,
                                                         painter->device()->devicePixelRatioF()));

        const int textStart = box.left() + side + edge + 12;
        const int textEnd = box.right() - side - trailing - 10;
        const QRect text(textStart, box.top() + 8, textEnd - textStart, box.height() - 16);
        const QRect titleLine(text.left(), text.top(), text.width(), text.height() / 2);
        const QRect subtitleLine(text.left(), text.top() + text.height() / 2, text.width(), text.height() / 2);
        // The painter already has the row's layout direction, so without AlignAbsolute an explicit
        // right alignment would be flipped back to the left in Arabic.
        const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);

        QFont titleFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600).font();
        titleFont.setStrikeOut(full);
        const QString badge = ReturnOrderPickerSheet::badgeText(order);
        const QFont badgeFont = AppTextStyle::fromMetrics(AppTypeScale::labelSmall, {}).withWeight(700).font();
        const QFontMetrics badgeMetrics(badgeFont);
        const QSize badgeSize =
            badge.isEmpty() ? QSize()
                            // Arabic shaped right to left can come out a little wider than measured.
                            : VPill::sizeFor(QSizeF(badgeMetrics.horizontalAdvance(badge) + 6, badgeMetrics.height()), 8, 2);
        // Set aside before the title is shortened, so a long title gives way to the badge: on a
        // line of 200 with a badge 60 wide, the title gets 132.
        const int badgeRoom = badge.isEmpty() ? 0 : badgeSize.width() + 8;
        const QFontMetrics titleMetrics(titleFont);
        const QString title = titleMetrics.elidedText(ReturnOrderPickerSheet::titleText(order, !rtl), Qt::ElideRight,
                                                      qMax(0, titleLine.width() - badgeRoom));
        const int titleWidth = titleMetrics.horizontalAdvance(title);
        // The box is only as wide as the shortened title, with 2 pixels to spare, so the badge
        // follows the text directly and does not sit at the far end of the line.
        const QRect titleBox(titleLine.left(), titleLine.top(), titleWidth + 2, titleLine.height());
        painter->setFont(titleFont);
        painter->setPen(theme.mode.text);
        painter->drawText(visual(titleBox), start | Qt::AlignVCenter | Qt::TextSingleLine, title);
        if (!badge.isEmpty()) {
            const QRect pill(titleBox.right() + 8, titleLine.center().y() - badgeSize.height() / 2, badgeSize.width(),
                             badgeSize.height());
            const QRectF shown(visual(pill));
            VPill::paint(*painter, shown, full ? scheme.error : ReturnOrderPickerSheet::partialBadgeColor);
            // The badge texts are Arabic in both interface languages, so the label is laid out
            // right to left whatever the row's direction.
            VPill::paintLabel(*painter, VPill::contentBox(shown, 8, 2), badge, badgeFont, AppColors::white,
                              Qt::RightToLeft, Qt::AlignCenter);
        }

        const QFont subtitleFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        painter->setFont(subtitleFont);
        painter->setPen(theme.mode.text2);
        painter->drawText(visual(subtitleLine), start | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(subtitleFont)
                              .elidedText(ReturnOrderPickerSheet::subtitleText(order), Qt::ElideRight,
                                          subtitleLine.width()));
        painter->restore();
    }

private:
    const ReturnOrderPickerSheet &m_sheet;
};
} // namespace

QCoro::Task<std::optional<Order>> ReturnOrderPickerSheet::pick(QWidget *context, std::vector<Order> orders)
{
    // Checked before context->window() is used; the caller gets an empty result and no sheet is
    // created.
    if (!context)
        co_return std::nullopt;
    auto *sheet = new ReturnOrderPickerSheet(std::move(orders), context->window());
    VSheet::openDraggable(context, sheet, orderPickerHeights);
    auto closed = untilSheetClosed<ReturnOrderPickerSheet, std::optional<Order>>(
        sheet, [](const ReturnOrderPickerSheet &open) { return open.chosen(); });
    co_return co_await closed;
}

ReturnOrderPickerSheet::ReturnOrderPickerSheet(std::vector<Order> orders, QWidget *parent)
    : VPickerFrame({.namePrefix = u"returnPicker"_qs,
                    .title = ResponsiveContext::localized(parent, u"Load from Order"_qs, u"تحميل من طلب"_qs),
                    .searchable = true,
                    .emptyText = ResponsiveContext::localized(parent, u"No data available"_qs, u"لا توجد بيانات"_qs)},
                   parent),
      m_orders(std::move(orders))
{
    setObjectName(QStringLiteral("returnOrderPicker"));
    setRowDelegate(new OrderRowDelegate(*this, list()));
    // sizeHint() gives all rows the same height, so the view may measure one and reuse the result.
    list()->setUniformItemSizes(true);
    connect(this, &VPickerFrame::searchChanged, this, &ReturnOrderPickerSheet::filter);
    // The first run with an empty search fills m_shown with all orders; until then no row maps to
    // an order.
    filter(QString());
}

bool ReturnOrderPickerSheet::matches(const Order &order, const QString &search)
{
    if (search.isEmpty())
        return true;
    // A case-sensitive substring match on either identifier, so "12" finds "3120". A missing
    // server id counts as empty text, which cannot contain a non-empty search, leaving the local
    // id to decide.
    return order.serverId.value_or(QString()).contains(search) || order.id.contains(search);
}

QString ReturnOrderPickerSheet::badgeText(const Order &order)
{
    // The full return is tested first, so it wins over the partial mark. An empty result means no
    // badge, and paint() then reserves no room for one.
    if (isFullyReturned(order))
        return u"تم الارتجاع"_qs;
    if (order.returnStatus == u"partial")
        return u"ارتجاع جزئي"_qs;
    return {};
}

QString ReturnOrderPickerSheet::titleText(const Order &order, bool english)
{
    // The flag changes only the word in front; the order's reference is built the same way for
    // both languages.
    return (english ? u"Orders"_qs : u"الطلبات"_qs) + u' ' + OrderText::serverReference(order, false);
}

QString ReturnOrderPickerSheet::subtitleText(const Order &order)
{
    return Formatters::amount(order.orderAmount) + u" - "_qs + Formatters::date(order.createdAt);
}

const Order &ReturnOrderPickerSheet::orderAt(int row) const
{
    // Goes from row to index to order: with m_shown holding 1 and 3, row 1 is m_orders[3]. Both
    // lookups use at(), so a row outside the filtered list throws instead of reading past the end.
    return m_orders.at(m_shown.at(std::size_t(row)));
}

void ReturnOrderPickerSheet::choose(int row)
{
    m_chosen = orderAt(row);
}

void ReturnOrderPickerSheet::filter(const QString &search)
{
    // Rebuilt before setRows(), because the callback passed there looks its order up through
    // orderAt() and would otherwise use the previous search's indexes.
    m_shown.clear();
    for (std::size_t i = 0; i < m_orders.size(); ++i)
        if (matches(m_orders[i], search))
            m_shown.push_back(i);
    // The callback answers false for an order returned in full. It captures this and takes a row
    // of the filtered list, not an index into m_orders.
    setRows(int(m_shown.size()), [this](int row) { return !isFullyReturned(orderAt(row)); });
}
