/*
 * Lets the user search the products and hands the tapped one back to an awaiting caller. pick
 * opens the sheet and waits for it to close, then returns whatever choose stored, or nothing. The
 * constructor starts a first search with empty text, and each edit of the search field starts
 * another; only the latest one may fill m_products, which the row delegate reads straight from the
 * sheet while painting.
 */
#include "features/contacts/ui/widgets/contact_product_picker_sheet.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/contacts/data/contact_documents_repository.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_sheet_result.h"

#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QStyle>
#include <QStyledItemDelegate>

namespace {
constexpr VSheet::DragRange sheetHeights{0.3, 0.7, 0.95};

// The box icon, the name, and the code under it when there is one.
class ProductRowDelegate : public QStyledItemDelegate
{
public:
    // Keeps a reference and no copy of the products, so each paint shows the sheet's present
    // results; the sheet must outlive the delegate.
    ProductRowDelegate(const ContactProductPickerSheet &sheet, QObject *parent)
        : QStyledItemDelegate(parent), m_sheet(sheet)
    {
    }

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return {option.rect.width(), ContactProductPickerSheet::rowHeight};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const Product &product = m_sheet.productAt(index.row());
        const AppTheme &theme = AppTheme::of(&m_sheet);
        const bool rtl = option.direction == Qt::RightToLeft;
        const QRect box = option.rect;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Selected))
            painter->fillRect(box, theme.mode.sunken);
        const int side = 8;
        // In a row 300 wide and 56 high at the origin, the icon starts at x 8, y 17 and the text
        // box at x 39, 252 wide and 44 high. Both are laid out left to right and mirrored by
        // visualRect, which puts the icon at x 272 in a right-to-left row.
        const QRect icon(box.left() + side, box.center().y() - 10, 20, 20);
        VIcons::paint(*painter, VIcons::product, QStyle::visualRect(option.direction, box, icon), theme.mode.text2);
        const QRect text = QStyle::visualRect(option.direction, box,
                                              QRect(icon.right() + 12, box.top() + 6,
                                                    box.right() - side - icon.right() - 12, box.height() - 12));
        // AlignAbsolute stops Qt from swapping left and right by itself; the side is already
        // chosen here, and it has to hold for the code too, which is painted with a left-to-right
        // painter.
        const Qt::Alignment start = Qt::AlignAbsolute | Qt::AlignVCenter | (rtl ? Qt::AlignRight : Qt::AlignLeft);
        const QFont nameFont = AppTextStyle::fromMetrics(AppTypeScale::bodyLarge, {}).font();
        const QFont codeFont = AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}).font();
        // A code that is absent or empty leaves the name the full height, centred; otherwise the
        // 44 pixels are split into 22 for the name and 22 for the code.
        const bool hasCode = product.code && !product.code->isEmpty();
        const QRect nameBox = hasCode ? text.adjusted(0, 0, 0, -text.height() / 2) : text;
        painter->setFont(nameFont);
        painter->setPen(theme.mode.text);
        DataText::draw(*painter, nameBox, start, product.name, option.direction, Qt::ElideRight);
        if (hasCode) {
            const QRect codeBox = text.adjusted(0, text.height() / 2, 0, 0);
            painter->setFont(codeFont);
            painter->setPen(theme.mode.text2);
            // A code reads left to right in both languages.
            painter->setLayoutDirection(Qt::LeftToRight);
            painter->drawText(codeBox, start | Qt::TextSingleLine,
                              QFontMetrics(codeFont).elidedText(*product.code, Qt::ElideRight, codeBox.width()));
        }
        painter->setPen(QPen(theme.mode.border, 1));
        painter->drawLine(box.bottomLeft() + QPoint(side, 0), box.bottomRight() - QPoint(side, 0));
        // Undoes the layout direction, fonts and pens set above, which would otherwise carry over
        // into whatever the view paints next.
        painter->restore();
    }

private:
    const ContactProductPickerSheet &m_sheet;
};
} // namespace

QCoro::Task<std::optional<Product>> ContactProductPickerSheet::pick(QWidget *context, AppScope &scope)
{
    // Without a context there is no window to open over, so the answer is the same as for a sheet
    // closed with no choice.
    if (!context)
        co_return std::nullopt;
    auto *sheet = new ContactProductPickerSheet(scope, context->window());
    VSheet::openDraggable(context, sheet, sheetHeights);
    auto closed = untilSheetClosed<ContactProductPickerSheet, std::optional<Product>>(
        sheet, [](const ContactProductPickerSheet &open) { return open.chosen(); });
    co_return co_await closed;
}

ContactProductPickerSheet::ContactProductPickerSheet(AppScope &scope, QWidget *parent)
    : VPickerFrame({.namePrefix = u"returnPicker"_qs,
                    .searchable = true,
                    .searchHint = ResponsiveContext::localized(parent, u"Search…"_qs, u"بحث…"_qs),
                    .emptyText = ResponsiveContext::localized(parent, u"No matches"_qs, u"لا توجد نتائج"_qs)},
                   parent),
      m_scope(scope)
{
    setObjectName(QStringLiteral("contactProductPicker"));
    setRowDelegate(new ProductRowDelegate(*this, list()));
    connect(this, &VPickerFrame::searchChanged, this, [this](const QString &text) { search(text.trimmed()); });
    // Empty text asks for the unfiltered list, so there are rows to choose from before anything is
    // typed.
    search(QString());
}

void ContactProductPickerSheet::choose(int row)
{
    // Stored as a copy, because a later search replaces m_products. The row must be within the
    // current results, as productAt throws for one outside them.
    m_chosen = productAt(row);
}

QCoro::Task<void> ContactProductPickerSheet::search(QString text)
{
    QPointer<ContactProductPickerSheet> self(this);
    // Each search takes the next number, and an answer counts only if its number is still the
    // latest. When "a" is search 2 and "ab" search 3, the answer for "a" is dropped even if it
    // comes last, and m_settled stays false until the one for "ab" is in.
    const quint64 asked = ++m_asked;
    m_search = text;
    m_settled = false;
    std::vector<Product> found;
    try {
        auto reading = m_scope.service<ContactDocumentsRepository>().searchProducts(text);
        found = co_await reading;
    } catch (...) {
        // An unreadable product table shows "No matches", as an empty one does.
        found.clear();
    }
    // self comes first in the test: with the sheet gone, m_asked can't be read.
    if (!self || asked != m_asked)
        co_return;
    // The products are replaced before the row count is announced, so a row painted on account of
    // setRows finds its product.
    m_products = std::move(found);
    setRows(int(m_products.size()));
    m_settled = true;
}
