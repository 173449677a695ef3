/*
 * Lists products in a draggable sheet and hands back the one chosen. The products stay in
 * m_products in the order given, while filter rebuilds m_shown, the indices that match the search,
 * and passes their count to the frame. Listed row r is therefore m_products[m_shown[r]], and both
 * the delegate and choose look it up through productAt, so the product painted is the product
 * chosen. The result of pick comes from chosen(), which is empty unless choose has run.
 */
#include "features/returns/ui/widgets/return_product_picker_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QListView>
#include <QPainter>
#include <QStyle>
#include <QStyledItemDelegate>

#include <cmath>

namespace {
constexpr VSheet::DragRange productPickerHeights{0.25, 0.7, 0.95};

// The name over the code and price; the sales copy adds the stock at the end.
class ProductRowDelegate : public QStyledItemDelegate
{
public:
    ProductRowDelegate(const ReturnProductPickerSheet &sheet, QObject *parent)
        : QStyledItemDelegate(parent), m_sheet(sheet)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), ReturnProductPickerSheet::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Product &product = m_sheet.productAt(index.row());
        const AppTheme &theme = AppTheme::of(&m_sheet);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setLayoutDirection(option.direction);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(box, theme.mode.sunken);

        const int side = 8;
        QRect content = box.adjusted(side, 8, -side, -8);
        // AlignAbsolute keeps left and right as named. Without it Qt would mirror the alignment
        // again under a right-to-left painter, undoing the side already picked from rtl.
        const Qt::Alignment start = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const Qt::Alignment end = Qt::AlignAbsolute | (rtl ? Qt::AlignLeft : Qt::AlignRight);
        if (m_sheet.kind() == ReturnKind::sales) {
            const QFont stockFont = AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}).font();
            // The language of the stock text follows the row's direction: left to right reads
            // English, right to left Arabic.
            const QString stock = ReturnProductPickerSheet::stockText(product, !rtl);
            const int width = QFontMetrics(stockFont).horizontalAdvance(stock) + 4;
            // The geometry is worked out left to right and then mirrored. In a row 400 wide,
            // content spans 8 to 391; a stock text block of 50 takes 342 to 391, and the name
            // keeps 384 - 50 - 12 = 322, from 8 to 329. Right to left, the stock moves to 8 to 57
            // and the name to 70 to 391.
            const QRect logical(content.right() - width + 1, content.top(), width, content.height());
            painter->setFont(stockFont);
            painter->setPen(product.quantity > 0 ? theme.mode.text2 : theme.colorScheme.error);
            painter->drawText(QStyle::visualRect(option.direction, content, logical), end | Qt::AlignVCenter, stock);
            content.setWidth(content.width() - width - 12);
            // Mirrored inside the full padded box, not the shortened content, or the name would
            // stay on the left over the stock.
            content = QStyle::visualRect(option.direction, box.adjusted(side, 8, -side, -8), content);
        }
        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).withWeight(600).font();
        const QFont detailFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        // A row of 64 less 8 above and below leaves 48, so the name and the detail line get 24
        // each.
        const QRect nameBox = content.adjusted(0, 0, 0, -content.height() / 2);
        const QRect detailBox = content.adjusted(0, content.height() / 2, 0, 0);
        painter->setFont(nameFont);
        painter->setPen(theme.mode.text);
        DataText::draw(*painter, nameBox, start | Qt::AlignVCenter, product.name, option.direction, Qt::ElideRight);
        painter->setFont(detailFont);
        painter->setPen(theme.mode.text2);
        // A code and a price read left to right in both languages, at the start of the row.
        painter->setLayoutDirection(Qt::LeftToRight);
        painter->drawText(detailBox, start | Qt::AlignVCenter | Qt::TextSingleLine,
                          QFontMetrics(detailFont).elidedText(ReturnProductPickerSheet::detailText(product, m_sheet.kind()),
                                                              Qt::ElideRight, detailBox.width()));
        painter->setPen(QPen(theme.mode.border, 1));
        painter->drawLine(box.bottomLeft() + QPoint(side, 0), box.bottomRight() - QPoint(side, 0));
        painter->restore();
    }

private:
    // Read at each paint, so the delegate must not be used after the sheet is gone; the
    // constructor below parents it to the sheet's own list.
    const ReturnProductPickerSheet &m_sheet;
};
} // namespace

QCoro::Task<std::optional<Product>> ReturnProductPickerSheet::pick(QWidget *context, std::vector<Product> products,
                                                                   ReturnKind kind)
{
    if (!context)
        co_return std::nullopt;
    auto *sheet = new ReturnProductPickerSheet(std::move(products), kind, context->window());
    VSheet::openDraggable(context, sheet, productPickerHeights);
    auto closed = untilSheetClosed<ReturnProductPickerSheet, std::optional<Product>>(
        sheet, [](const ReturnProductPickerSheet &open) { return open.chosen(); });
    co_return co_await closed;
}

ReturnProductPickerSheet::ReturnProductPickerSheet(std::vector<Product> products, ReturnKind kind, QWidget *parent)
    : VPickerFrame({.namePrefix = u"returnPicker"_qs,
                    .searchable = true,
                    .emptyText = ResponsiveContext::localized(parent, u"No products found"_qs, u"لا توجد منتجات"_qs)},
                   parent),
      m_products(std::move(products)), m_kind(kind)
{
    setObjectName(QStringLiteral("returnProductPicker"));
    setRowDelegate(new ProductRowDelegate(*this, list()));
    connect(this, &VPickerFrame::searchChanged, this, &ReturnProductPickerSheet::filter);
    // The first fill is called directly, since the search field has not changed yet and so has
    // sent no signal.
    filter(QString());
}

bool ReturnProductPickerSheet::matches(const Product &product, const QString &search)
{
    if (search.isEmpty())
        return true;
    const QString wanted = search.toLower();
    // Both sides are lowered, so "AB" finds "Cab-1". The code is tested before it is read; a
    // product without one is matched by its name alone.
    return product.name.toLower().contains(wanted) || (product.code && product.code->toLower().contains(wanted));
}

double ReturnProductPickerSheet::priceOf(const Product &product, ReturnKind kind)
{
    // The quantity dialog takes its starting price from here too, which keeps it equal to the
    // price shown in the list.
    return kind == ReturnKind::sales ? product.sellingPrice : product.purchasePrice;
}

QString ReturnProductPickerSheet::stockText(const Product &product, bool english)
{
    // Halves round away from zero, so 2.5 shows as 3. An infinite or undefined quantity shows as
    // 0, because llround has no defined result for it.
    const qint64 whole = std::isfinite(product.quantity) ? qint64(std::llround(product.quantity)) : 0;
    return QString::number(whole) + u' ' + (english ? u"In Stock"_qs : u"متوفر"_qs);
}

QString ReturnProductPickerSheet::detailText(const Product &product, ReturnKind kind)
{
    return product.code.value_or(QString()) + u" - "_qs + Formatters::amount(priceOf(product, kind));
}

const Product &ReturnProductPickerSheet::productAt(int row) const
{
    // Both lookups are bounds-checked and throw on a bad row; a negative row turns into a huge
    // index and throws as well. A row number only holds until the next filter, after which it may
    // name another product.
    return m_products.at(m_shown.at(std::size_t(row)));
}

void ReturnProductPickerSheet::choose(int row)
{
    // Keeps a copy, so the choice does not depend on the list or on later searches.
    m_chosen = productAt(row);
}

void ReturnProductPickerSheet::filter(const QString &search)
{
    // Rebuilt from the whole list on each change, so deleting text brings products back. If only
    // products 1 and 4 match, m_shown is {1, 4} and row 1 is product 4.
    m_shown.clear();
    for (std::size_t i = 0; i < m_products.size(); ++i)
        if (matches(m_products[i], search))
            m_shown.push_back(i);
    // Called once m_shown is complete, so each row the frame lists has an entry behind it. No test
    // is passed: products without stock stay selectable.
    setRows(int(m_shown.size()));
}
