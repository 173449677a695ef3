/*
 * Draws each row of the opening-inventory list as a card and opens a line edit over the painted
 * entry field when the row is edited. Painting and editor placement both go through fieldRect, so
 * the editor lands on the box that was drawn. Text enters the editor once from FieldTextRole and
 * goes back to the model under EditRole on each edit the user makes. The model is held by
 * reference, so it must outlive the delegate.
 */
#include "features/stock/ui/widgets/inventory_card_delegate.h"

#include "core/theme/app_theme.h"
#include "core/theme/design_constants.h"
#include "features/stock/data/stock_quantity_text.h"
#include "features/stock/providers/opening_inventory_model.h"
#include "features/stock/ui/widgets/stock_band_colors.h"
#include "features/stock/ui/widgets/stock_card_delegate.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/data_text.h"

#include <QFontMetricsF>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpressionValidator>

namespace {

constexpr int kPad = 14;
// Key of the dynamic property that marks an editor as already filled; it lives on the editor, so a
// new editor starts without it.
constexpr const char *kSeeded = "stockFieldSeeded";

} // namespace

InventoryCardDelegate::InventoryCardDelegate(const OpeningInventoryModel &model, QObject *parent)
    : QStyledItemDelegate(parent), m_model(model)
{
}

QRect InventoryCardDelegate::fieldRect(const QRect &cell, Qt::LayoutDirection direction)
{
    const int top = cell.top() + (cell.height() - 36) / 2;
    // QRect::right() is left + width - 1: a cell from 0 with width 320 gives 319 - 14 - 110 = 195,
    // and 14 in a right-to-left view.
    const int left = direction == Qt::RightToLeft ? cell.left() + kPad : cell.right() - kPad - fieldWidth;
    return {left, top, fieldWidth, 36};
}

QSize InventoryCardDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // A view that has not given the row a width yet gets 320. The height is 76 + 8 = 84, and paint
    // takes the 8 off again.
    return {option.rect.width() > 0 ? option.rect.width() : 320, cardHeight + gap};
}

void InventoryCardDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const Product *product = m_model.productAt(index.row());
    if (!product)
        return;
    const AppTheme &theme = AppTheme::of(option.widget);
    const bool rtl = option.direction == Qt::RightToLeft;
    // Only the presence of a value counts, so a valid variant holding 0 marks the card as pending
    // too.
    const bool pending = index.data(OpeningInventoryModel::PendingRole).isValid();
    const QColor blue = StockBandColors::pending(theme.mode.brightness);
    // Half the gap goes above and half below, so neighbouring cards stand 8 apart; the half pixel
    // at the sides keeps the border inside the row.
    const QRectF card = QRectF(option.rect).adjusted(0.5, gap / 2.0, -0.5, -gap / 2.0);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(card, AppRadius::cardBorder, AppRadius::cardBorder);
    painter->fillPath(frame, theme.mode.card);
    if (pending)
        painter->fillPath(frame, AppColors::withOpacity(blue, 0.03));
    painter->setPen(QPen(pending ? blue : theme.mode.border, pending ? 1.5 : AppStroke::hairline));
    painter->drawPath(frame);

    const QRect field = fieldRect(option.rect, option.direction);
    // Three pads are taken off: before the text, between text and field, and after the field. A
    // card 319 wide leaves 319 - 42 - 110 = 167.
    const qreal textWidth = card.width() - 3 * kPad - fieldWidth;
    const qreal textLeft = rtl ? field.right() + kPad : card.left() + kPad;
    // Absolute: the painter of a right-to-left view would mirror a plain right alignment again.
    const Qt::Alignment align = Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter;
    QFont nameFont = theme.textTheme.titleSmall.font();
    painter->setFont(nameFont);
    painter->setPen(theme.mode.text);
    const QRectF nameBox(textLeft, card.top() + 12, textWidth, 24);
    DataText::draw(*painter, nameBox, align, StockCardDelegate::nameOf(*product, rtl), option.direction,
                   Qt::ElideRight);
    const QFont small = theme.textTheme.bodySmall.font();
    painter->setFont(small);
    painter->setPen(theme.mode.text2);
    const QString current = ResponsiveContext::localized(option.widget, u"Current Stock"_qs, u"المخزون الحالي"_qs) +
                            u": "_qs + StockQuantityText::plain(product->quantity);
    const QRectF currentBox(textLeft, card.top() + 38, textWidth, 22);
    // QPainter::drawText does not shorten text by itself, so it is elided first with the metrics
    // of the font that draws it.
    painter->drawText(currentBox, int(align) | Qt::TextSingleLine,
                      QFontMetricsF(small).elidedText(current, Qt::ElideRight, currentBox.width()));

    QPainterPath box;
    box.addRoundedRect(QRectF(field).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    painter->fillPath(box, theme.mode.sunken);
    painter->setPen(QPen(theme.mode.border, AppStroke::hairline));
    painter->drawPath(box);
    painter->setFont(theme.textTheme.bodyMedium.font());
    painter->setPen(theme.mode.text);
    // Uses the same role that fills the editor, so the figure does not change when the field
    // opens.
    painter->drawText(field, Qt::AlignCenter | Qt::TextSingleLine,
                      index.data(OpeningInventoryModel::FieldTextRole).toString());
    painter->restore();
}

QWidget *InventoryCardDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                             const QModelIndex &) const
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(u"inventoryQuantityField"_qs);
    edit->setAlignment(Qt::AlignCenter);
    edit->setLayoutDirection(Qt::LeftToRight);
    edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    edit->setPlaceholderText(ResponsiveContext::localized(option.widget, u"Enter quantity"_qs, u"أدخل الكمية"_qs));
    // Digits with at most one point: "12", "12.", ".5" and an empty field pass, while a second
    // point or a minus sign cannot be typed. The editor owns the validator.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]*\\.?[0-9]*"_qs), edit));
    // Every change is reported, not only the last one when the field closes.
    connect(edit, &QLineEdit::textEdited, this, [this, edit] {
        // The signal makes the view call setModelData. createEditor is const and the signal is
        // not, hence the cast.
        emit const_cast<InventoryCardDelegate *>(this)->commitData(edit);
    });
    return edit;
}

void InventoryCardDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    // Filled once when it opens; a redelivery of the row must not take the user's text away.
    if (editor->property(kSeeded).toBool())
        return;
    editor->setProperty(kSeeded, true);
    // setText does not emit textEdited, so filling the field writes nothing back to the model. The
    // cast relies on createEditor making a QLineEdit.
    static_cast<QLineEdit *>(editor)->setText(index.data(OpeningInventoryModel::FieldTextRole).toString());
}

void InventoryCardDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    // The text goes over as typed, so the model also receives unfinished entries such as "12." or
    // an empty string.
    model->setData(index, static_cast<QLineEdit *>(editor)->text(), Qt::EditRole);
}

void InventoryCardDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                 const QModelIndex &) const
{
    // Two pixels less on each side keep the painted border visible around the open editor.
    editor->setGeometry(fieldRect(option.rect, option.direction).adjusted(2, 2, -2, -2));
}
