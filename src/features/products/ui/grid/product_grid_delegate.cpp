/*
 * Draws the grid cells, opens their editors and turns mouse presses into signals. parts() is the
 * hub: paint(), updateEditorGeometry() and editorEvent() each take their rectangles from it, so a
 * piece is clicked and edited where it was drawn. What to show comes from the model through its
 * roles, and edits go back through commitData(), setModelData() and the model's setData().
 * createEditor() records the open cell and its widget, paint() reads that record to leave out text
 * the editor draws itself, and destroyEditor() clears it. setOpenListOnEdit() has to be called
 * before the editor is created, as createEditor() reads the flag once.
 */
#include "features/products/ui/grid/product_grid_delegate.h"

#include "core/theme/app_theme.h"
#include "features/products/ui/grid/product_grid_model.h"
#include "features/products/ui/grid/product_grid_view.h"
#include "shared/widgets/v_icons.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QValidator>

#include <cmath>

namespace {

using Cell = ProductGridCell;
using Role = ProductGridModel::Role;

constexpr int iconSide = 18;
constexpr int chevronSide = 14;
constexpr int pieceGap = 4;
constexpr int badgeHeight = 18;
constexpr int badgePadding = 6;
constexpr int startBarWidth = 3;
// Subtracting decimals leaves tiny remainders, such as about -3e-17 for 0.3 - 0.1 - 0.2, which
// must not show up as a change.
constexpr qreal deltaEpsilon = 1e-9;

// Names of dynamic properties that travel with an editor: the text it opened with, for Escape, and
// whether the user picked an entry, for setModelData().
const char *const originalTextProperty = "gridOriginalText";
const char *const pickedProperty = "gridPicked";

// Fixes typed and pasted text in place with the cell's filter, so the editor never holds what
// the cell would refuse and a paste of "1.2.3" becomes "1.23" rather than being thrown away.
class CellFilter : public QValidator
{
public:
    CellFilter(Cell cell, QObject *parent) : QValidator(parent), m_cell(cell) {}

    // The answer is Acceptable whatever comes in, because the text is repaired here instead of
    // refused. With the cursor at the end of "1.2.3", position 5 becomes 4, the end of "1.23".
    State validate(QString &input, int &pos) const override
    {
        const QString kept = ProductGridCells::filter(m_cell, input);
        if (kept != input) {
            // The cursor stays after what was kept of the text before it.
            pos = int(ProductGridCells::filter(m_cell, input.left(pos)).size());
            // Replaced last, since the cursor position above is worked out from the text as it
            // came in.
            input = kept;
        }
        return Acceptable;
    }

private:
    Cell m_cell;
};

// The extra cell answers -1, which is not a column's kind, so callers act on this result only
// after isExtra() has said no.
Cell cellOf(const QModelIndex &index)
{
    return Cell(index.data(Role::CellRole).toInt());
}

bool isExtra(const QModelIndex &index)
{
    return index.data(Role::CellRole).toInt() < 0;
}

// The kinds that are edited in a QLineEdit; createEditor() and paint() both branch on this, so a
// new text kind has to be added here for both.
bool isTextCell(Cell cell)
{
    return cell == Cell::text || cell == Cell::rtlText || cell == Cell::decimal || cell == Cell::wholeNumber;
}

bool isRtl(const QStyleOptionViewItem &option)
{
    return option.direction == Qt::RightToLeft;
}

// A rectangle `width` wide at the trailing end of `row` (its right in a left-to-right layout),
// vertically centred and `height` high.
QRect trailing(const QRect &row, int width, int height, bool rtl)
{
    // QRect::right() is the last pixel inside, hence the + 1 below. In a row covering x 0 to 99, a
    // piece 18 wide starts at 99 - 18 + 1 = 82 and ends on 99.
    const int top = row.top() + (row.height() - height) / 2;
    const int left = rtl ? row.left() : row.right() - width + 1;
    return {left, top, width, height};
}

// `row` less `width` and a gap at its trailing end.
QRect withoutTrailing(const QRect &row, int width, bool rtl)
{
    // Taking 18 pixels off removes 22 in all, so what is left never touches the piece placed by
    // trailing().
    return rtl ? row.adjusted(width + pieceGap, 0, 0, 0) : row.adjusted(0, 0, -(width + pieceGap), 0);
}

// The choice editor draws only its text and chevron, where the cell painted them: the delegate
// paints the outlined box beneath it, so opening a cell does not change how it looks.
class GridCombo : public QComboBox
{
public:
    GridCombo(const QFont &font, QWidget *parent) : QComboBox(parent) { setFont(font); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // The same inset, chevron size and gap as the choice branch of paint(); change one and the
        // text jumps when the cell opens.
        const QRect area = rect().adjusted(ProductGridDelegate::innerSpacing, 0, -ProductGridDelegate::innerSpacing, 0);
        const QRect chevron = trailing(area, chevronSide, chevronSide, rtl);
        const QRect label = withoutTrailing(area, chevronSide, rtl);
        // Entry 0 is the "—" entry with no data and -1 is no selection; both are drawn in the hint
        // colour.
        const bool none = currentIndex() <= 0 || !currentData().isValid();
        painter.setPen(none ? theme.inputHint : theme.mode.text);
        painter.drawText(label, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter)),
                         fontMetrics().elidedText(currentText(), Qt::ElideRight, label.width()));
        VIcons::paint(painter, VIcons::chevDown, chevron, theme.mode.text2);
    }
};

} // namespace

// The view is the parent and so owns the delegate. The fonts are built once here because paint()
// and parts() need them for cell after cell.
ProductGridDelegate::ProductGridDelegate(ProductGridView *view)
    : QStyledItemDelegate(view), m_view(view), m_cellFont(AppTextStyle::sans(13, 400).font()),
      m_smallFont(AppTextStyle::sans(11, 400).font()), m_nameFont(AppTextStyle::sans(12, 500).font()),
      m_badgeFont(AppTextStyle::sans(10, 700).font())
{
}

// The row's state wins over the striping, so a modified or incomplete row has one colour whichever
// row it is.
QColor ProductGridDelegate::rowFill(ProductGridModel::RowState state, int row, const QWidget *widget)
{
    const AppTheme &theme = AppTheme::of(widget);
    const bool dark = theme.mode.brightness == Brightness::Dark;
    switch (state) {
    case ProductGridModel::RowState::modified:
        return dark ? AppColors::warnSoftDark : AppColors::warnSoft;
    case ProductGridModel::RowState::incomplete:
        return dark ? AppColors::dangerSoftDark : AppColors::dangerSoft;
    case ProductGridModel::RowState::plain:
        break;
    }
    // The index counts from 0, so the second, fourth and sixth rows on screen are the shaded ones.
    return row % 2 == 1 ? AppColors::lerp(theme.mode.card, theme.mode.sunken, 0.6) : theme.mode.card;
}

// Whole changes lose their decimals and others keep two: 3 gives "+3", -2.5 gives "-2.50" and
// 2.9999999999 still gives "+3". The minus comes from the number itself, so only the plus is added
// by hand.
QString ProductGridDelegate::deltaText(double delta)
{
    if (std::abs(delta) < deltaEpsilon)
        return {};
    const QString sign = delta > 0 ? u"+"_qs : QString();
    const double whole = std::round(delta);
    if (std::abs(delta - whole) < deltaEpsilon)
        return sign + QString::number(qint64(whole));
    return sign + QString::number(delta, 'f', 2);
}

// Cuts the pieces off the trailing end one after another, each from what the last one left, so the
// order fixes where they stand. A left-to-right choice cell over x 0 to 199 with an add button
// gets a box of 4 to 195; the button takes 172 to 195 and the box shrinks to 4 to 167, with 4
// pixels between them.
ProductGridDelegate::Parts ProductGridDelegate::parts(const QStyleOptionViewItem &option,
                                                      const QModelIndex &index) const
{
    Parts parts;
    const QRect cell = option.rect;
    const bool rtl = isRtl(option);
    // The extra cell has just a button, centred without regard to the layout direction.
    if (isExtra(index)) {
        parts.button = QRect(0, 0, buttonSide, buttonSide);
        parts.button.moveCenter(cell.center());
        return parts;
    }
    const Cell kind = cellOf(index);
    // With all the rectangles empty, a click on a read-only cell hits nothing in editorEvent() and
    // is left to the view.
    if (kind == Cell::readOnly)
        return parts;
    QRect box = cell.adjusted(cellMargin, cellMargin, -cellMargin, -cellMargin);
    if (kind == Cell::choice && m_view->options().quickCreate) {
        parts.button = trailing(box, buttonSide, buttonSide, rtl);
        box = withoutTrailing(box, buttonSide, rtl);
    }
    const QVariant delta = index.data(Role::DeltaRole);
    if (delta.isValid()) {
        const QString text = deltaText(delta.toDouble());
        if (!text.isEmpty()) {
            // Measured with the font and text that paintBadge() draws, plus padding on both sides;
            // the two have to stay in step or the number no longer fits its badge.
            const int width = QFontMetrics(m_badgeFont).horizontalAdvance(text) + 2 * badgePadding;
            parts.badge = trailing(box, width, badgeHeight, rtl);
            box = withoutTrailing(box, width, rtl);
        }
    }
    // The editor starts as the whole box and gives up room below only when an icon stands inside
    // it.
    parts.box = box;
    parts.editor = box;
    const QString key = index.data(Role::KeyRole).toString();
    const bool scan = key == u"code" && m_view->options().scanButton;
    if (scan || kind == Cell::date) {
        const QRect inner = box.adjusted(innerSpacing, 0, -innerSpacing, 0);
        parts.icon = trailing(inner, iconSide, iconSide, rtl);
        // Takes 30 pixels off the box: 8 of spacing at the edge, 18 of icon and 4 of gap, so typed
        // text cannot run under the icon.
        parts.editor = withoutTrailing(box, iconSide + innerSpacing, rtl);
    }
    return parts;
}

// Works from back to front: the row's fill, the box, the text or icons, then the button and badge
// beside the box. Extra and read-only cells leave early because they have no box.
void ProductGridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The view uses one painter for many cells, so the pen, font, brush and layout direction
    // changed below must be put back. A new early return needs its own restore().
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    paintBackground(painter, option, index);
    if (isExtra(index)) {
        paintExtra(painter, option, index);
        painter->restore();
        return;
    }
    const AppTheme &theme = AppTheme::of(option.widget);
    const Cell kind = cellOf(index);
    const bool editing = m_editing.isValid() && m_editing == index;
    // While a cell is being edited the keyboard focus is in the editor widget, so the recorded
    // index keeps the focus outline on.
    const bool focused = editing || (option.state & QStyle::State_HasFocus);
    const Parts parts = this->parts(option, index);
    const Qt::LayoutDirection direction = option.direction;
    const QString text = index.data(Qt::DisplayRole).toString();

    if (kind == Cell::readOnly) {
        // An inset of 4 + 8 = 12 pixels puts the name where the text of the boxed cells starts,
        // though no box is drawn here.
        const QRect area = option.rect.adjusted(cellMargin + innerSpacing, 0, -(cellMargin + innerSpacing), 0);
        paintText(painter, area, text, m_nameFont, theme.mode.text, Qt::AlignLeading | Qt::AlignVCenter, direction);
        if (focused) {
            painter->setPen(QPen(theme.colorScheme.primary, AppStroke::fieldOutline));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(QRectF(option.rect.adjusted(2, 2, -2, -2)), boxRadius, boxRadius);
        }
        painter->restore();
        return;
    }

    paintBox(painter, parts.box, focused, option.widget);
    // Taken from the editor's rectangle rather than the box, so painted text ends before the icon
    // and typed text, padded by the same 8 pixels, lies exactly over it.
    const QRect textArea = parts.editor.adjusted(innerSpacing, 0, -innerSpacing, 0);
    if (isTextCell(kind)) {
        // The line edit is transparent, so painting the stored text as well would show two texts
        // on top of each other.
        if (!editing) {
            const bool empty = text.isEmpty();
            const QString shown = empty ? index.data(Role::HintRole).toString() : text;
            const QColor color = empty ? theme.inputHint : theme.mode.text;
            // Numbers read left to right in either language; the Arabic name right to left.
            Qt::Alignment alignment = Qt::AlignLeading | Qt::AlignVCenter;
            Qt::LayoutDirection textDirection = direction;
            if (kind == Cell::decimal || kind == Cell::wholeNumber) {
                alignment = Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter;
                textDirection = Qt::LeftToRight;
            } else if (kind == Cell::rtlText) {
                // AlignAbsolute matters here: without it visualAlignment() mirrors AlignRight to
                // the left in a right-to-left direction.
                alignment = Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter;
                textDirection = Qt::RightToLeft;
            } else {
                // A code or an English name in the Arabic layout keeps its own direction, so a
                // long one is cut at its end, while it still lines up with its column.
                alignment = (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignAbsolute |
                            Qt::AlignVCenter;
                // Judged by the text shown, which may be the hint, and not by the layout.
                textDirection = shown.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
            }
            paintText(painter, textArea, shown, m_cellFont, color, alignment, textDirection);
        }
        // Drawn during editing too, since the editor leaves this strip free and a press on it
        // still scans.
        if (!parts.icon.isEmpty())
            VIcons::paint(*painter, VIcons::scanner, parts.icon, theme.mode.text2);
    } else if (kind == Cell::choice) {
        // GridCombo draws the label and chevron itself while the cell is open.
        if (!editing) {
            const QRect chevron = trailing(textArea, chevronSide, chevronSide, isRtl(option));
            const QRect label = withoutTrailing(textArea, chevronSide, isRtl(option));
            // Asks the stored id and not the text, because an unset choice and an id without an
            // option both read "—".
            const bool none = !index.data(Qt::EditRole).isValid();
            paintText(painter, label, text, m_smallFont, none ? theme.inputHint : theme.mode.text,
                      Qt::AlignLeading | Qt::AlignVCenter, direction);
            VIcons::paint(*painter, VIcons::chevDown, chevron, theme.mode.text2);
        }
    } else if (kind == Cell::date) {
        const bool none = !index.data(Qt::EditRole).isValid();
        paintText(painter, textArea, text, m_smallFont, none ? theme.inputHint : theme.mode.text,
                  Qt::AlignLeading | Qt::AlignVCenter, direction);
        // The icon tells what a press on it will do: the calendar opens for an empty date, the
        // cross clears a filled one. editorEvent() makes the same test.
        if (none)
            VIcons::paint(*painter, VIcons::calendar, parts.icon, theme.mode.text2);
        else
            VIcons::paint(*painter, VIcons::close, parts.icon, theme.colorScheme.error);
    }

    if (!parts.button.isEmpty()) {
        // The add button in the primary colour.
        VIcons::paint(*painter, VIcons::addCircle, QRectF(parts.button).adjusted(1, 1, -1, -1),
                      theme.colorScheme.primary);
    }
    if (!parts.badge.isEmpty())
        paintBadge(painter, parts.badge, index.data(Role::DeltaRole).toDouble());
    painter->restore();
}

// Runs for the extra cell as well, so a row's tint and bottom line go unbroken to its end.
void ProductGridDelegate::paintBackground(QPainter *painter, const QStyleOptionViewItem &option,
                                          const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const auto state = ProductGridModel::RowState(index.data(Role::RowStateRole).toInt());
    painter->fillRect(option.rect, rowFill(state, index.row(), option.widget));
    // bottom() is the last pixel line inside the cell, so the one-pixel rule stays within this row
    // and is not painted over by the next.
    painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), theme.mode.border);
    // The modified row's bar runs along its start edge, which is the first cell's outer side.
    if (state == ProductGridModel::RowState::modified && index.column() == 0) {
        const int left = isRtl(option) ? option.rect.right() - startBarWidth + 1 : option.rect.left();
        painter->fillRect(QRect(left, option.rect.top(), startBarWidth, option.rect.height()), AppColors::warn);
    }
}

void ProductGridDelegate::paintBox(QPainter *painter, const QRect &box, bool focused, const QWidget *widget) const
{
    const AppTheme &theme = AppTheme::of(widget);
    const qreal width = focused ? AppStroke::fieldOutline : AppStroke::hairline;
    // Qt centres an outline on its path, so half the pen's width would fall outside the box; a 2
    // pixel pen is moved in by 1. The thicker focus outline therefore grows inwards and the cell
    // keeps its size.
    const qreal inset = width / 2;
    painter->setPen(QPen(focused ? theme.colorScheme.primary : theme.mode.border, width));
    painter->setBrush(theme.mode.card);
    painter->drawRoundedRect(QRectF(box).adjusted(inset, inset, -inset, -inset), boxRadius, boxRadius);
}

void ProductGridDelegate::paintText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font,
                                    const QColor &color, Qt::Alignment alignment, Qt::LayoutDirection direction) const
{
    // In a very narrow column the insets can use up more than the cell has, which leaves a width
    // of zero or less and no room for text.
    if (text.isEmpty() || rect.width() <= 0)
        return;
    painter->setFont(font);
    painter->setPen(color);
    painter->setLayoutDirection(direction);
    // Cut with the metrics of the font just set on the painter; other metrics would cut too early
    // or let the text overrun.
    const QString elided = QFontMetrics(font).elidedText(text, Qt::ElideRight, rect.width());
    // AlignLeading becomes left or right here according to the direction passed in, while
    // alignments marked AlignAbsolute stay as they are.
    painter->drawText(rect, int(QStyle::visualAlignment(direction, alignment)), elided);
}

// A zero change does not get this far, as parts() gives it no badge, so what is not positive is a
// decrease.
void ProductGridDelegate::paintBadge(QPainter *painter, const QRect &rect, double delta) const
{
    const bool up = delta > 0;
    const QColor fill = up ? AppColors::accentSoft : AppColors::dangerSoft;
    const QColor ink = up ? AppColors::accentDeep : AppColors::dangerDeep;
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    // Half the height as the radius turns the rectangle into a pill: 9 for a badge 18 high.
    const qreal radius = rect.height() / 2.0;
    painter->drawRoundedRect(QRectF(rect), radius, radius);
    painter->setFont(m_badgeFont);
    painter->setPen(ink);
    painter->setLayoutDirection(Qt::LeftToRight);
    // The mark keeps the sign before the number inside a right-to-left row too.
    painter->drawText(rect, Qt::AlignCenter, QChar(0x200E) + deltaText(delta));
}

void ProductGridDelegate::paintExtra(QPainter *painter, const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    const AppTheme &theme = AppTheme::of(option.widget);
    const Parts parts = this->parts(option, index);
    const QRectF icon = QRectF(parts.button).adjusted(2, 2, -2, -2);
    const auto *model = qobject_cast<const ProductGridModel *>(index.model());
    // Which extra cell to draw is known only to ProductGridModel; with another model the cell
    // keeps just its background.
    if (!model)
        return;
    if (model->extraCell() == ProductGridModel::ExtraCell::remove) {
        // The faded icon goes with editorEvent(), which sends no removal while this role is false.
        const bool enabled = index.data(Role::ActionEnabledRole).toBool();
        VIcons::paint(*painter, VIcons::trash, icon, enabled ? theme.colorScheme.error : theme.inputHint);
        return;
    }
    const auto state = ProductGridModel::RowState(index.data(Role::RowStateRole).toInt());
    if (state == ProductGridModel::RowState::modified)
        VIcons::paint(*painter, VIcons::editNote, icon, AppColors::warn);
}

// Only the height is decided here. Of the 44 pixels, the two margins of 4 leave a box 36 high.
QSize ProductGridDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    Q_UNUSED(index);
    return {option.rect.width(), rowHeight};
}

// Creates the widget and records it, but does not fill it: the view calls setEditorData() and
// updateEditorGeometry() afterwards. Date and read-only cells fall through to a null editor.
QWidget *ProductGridDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    Q_UNUSED(option);
    // Qt declares this method const, while emitting commitData() needs a delegate that is not.
    auto *self = const_cast<ProductGridDelegate *>(this);
    const Cell kind = cellOf(index);
    if (isExtra(index))
        return nullptr;
    if (isTextCell(kind)) {
        auto *edit = new QLineEdit(parent);
        edit->setObjectName(QStringLiteral("gridCellEditor"));
        edit->setFrame(false);
        // The delegate paints the outlined box beneath; the editor only holds the text.
        edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0px %1px; }")
                                .arg(innerSpacing));
        edit->setFont(m_cellFont);
        // Kept for Escape in eventFilter(): by then the model already holds what was typed, so the
        // old text can be had only from here.
        edit->setProperty(originalTextProperty, index.data(Qt::EditRole).toString());
        if (kind == Cell::decimal || kind == Cell::wholeNumber) {
            edit->setLayoutDirection(Qt::LeftToRight);
            edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
            // The editor is the validator's parent, so both go together.
            edit->setValidator(new CellFilter(kind, edit));
            edit->setInputMethodHints(kind == Cell::decimal ? Qt::ImhFormattedNumbersOnly : Qt::ImhDigitsOnly);
        } else if (kind == Cell::rtlText) {
            edit->setLayoutDirection(Qt::RightToLeft);
            edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        }
        // Every keystroke reaches the row, so its mark and the counts follow the typing.
        connect(edit, &QLineEdit::textEdited, self, [self, edit] { emit self->commitData(edit); });
        // From here on paint() leaves this cell's text to the editor, until destroyEditor() clears
        // the record.
        m_editing = index;
        m_editor = edit;
        return edit;
    }
    if (kind == Cell::choice) {
        auto *combo = new GridCombo(m_smallFont, parent);
        combo->setObjectName(QStringLiteral("gridChoiceEditor"));
        // Together with the one-character minimum below, this keeps a long option from asking for
        // more width than the cell has.
        combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        combo->setMinimumContentsLength(1);
        combo->view()->setTextElideMode(Qt::ElideRight);
        // Entry 0 carries an invalid QVariant, which the model's setValue() stores as no id.
        // setEditorData() and GridCombo count on it being first.
        combo->addItem(QStringLiteral("—"), QVariant());
        if (const auto *model = qobject_cast<const ProductGridModel *>(index.model()))
            for (const ProductGridModel::Option &choice : model->options(index.data(Role::KeyRole).toString()))
                combo->addItem(choice.text, choice.id);
        // Only a pick writes: an id that is not among the options shows "—" and stays as stored.
        connect(combo, &QComboBox::activated, self, [self, combo] {
            // Set before the commit, since setModelData() writes nothing without it.
            combo->setProperty(pickedProperty, true);
            emit self->commitData(combo);
        });
        // Put off to the next turn of the event loop, because the combo box has not been placed or
        // shown yet and the list would open in the wrong spot. The timer is tied to the combo box
        // and lapses if that is destroyed first.
        if (m_openList)
            QTimer::singleShot(0, combo, &QComboBox::showPopup);
        m_editing = index;
        m_editor = combo;
        return combo;
    }
    return nullptr;
}

void ProductGridDelegate::destroyEditor(QWidget *editor, const QModelIndex &index) const
{
    // Only the recorded editor clears the record, so a late call for an earlier one does not wipe
    // out a cell opened since.
    if (m_editor == editor) {
        m_editing = QPersistentModelIndex();
        m_editor = nullptr;
    }
    QStyledItemDelegate::destroyEditor(editor, index);
}

// Called on opening and again when the model reports a change, which happens after each keystroke,
// as typing is committed at once and the model announces the row.
void ProductGridDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        const QString text = index.data(Qt::EditRole).toString();
        // Setting the same text again would move the cursor while the user types.
        if (edit->text() != text)
            edit->setText(text);
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        const QVariant id = index.data(Qt::EditRole);
        // Neither an unset id nor one missing from the list (findData() gives -1) has an entry of
        // its own, so both select entry 0. This moves only the display; nothing is written.
        const int found = id.isValid() ? combo->findData(id) : 0;
        combo->setCurrentIndex(found < 0 ? 0 : found);
    }
}

// The view also commits when an editor closes through Tab or loss of focus, not just after a pick.
// A combo box without the picked mark is skipped then, or merely passing through a cell showing
// "—" would erase an id that has no option.
void ProductGridDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
        model->setData(index, edit->text());
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->property(pickedProperty).toBool())
            model->setData(index, combo->currentData());
    }
}

void ProductGridDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                               const QModelIndex &index) const
{
    const QRect area = parts(option, index).editor;
    // When the column is too narrow to leave an editing area, the editor takes the whole cell so
    // that it can still be seen.
    editor->setGeometry(area.isEmpty() ? option.rect : area);
}

// The result decides who handles the click: true ends it here, with a signal at most, and false
// lets the view go on to select the cell or open its editor. Choice and date cells therefore open
// through signals, while the text part of a text cell is left to the view.
bool ProductGridDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QPoint at = mouse->position().toPoint();
    const Parts parts = this->parts(option, index);
    const bool press = type == QEvent::MouseButtonPress;

    // Everything in a cell acts on the press, as a combo box opens on it; the release and a
    // double click that follow are taken so they do not act again (a cleared date would otherwise
    // open its calendar on the release).
    if (isExtra(index)) {
        if (!parts.button.contains(at))
            return false;
        const auto *grid = qobject_cast<const ProductGridModel *>(model);
        const bool removes = grid && grid->extraCell() == ProductGridModel::ExtraCell::remove;
        // A press on a disabled delete button sends nothing but is still taken, so it does not
        // reach the view as a click on the cell.
        if (press && removes && index.data(Role::ActionEnabledRole).toBool())
            emit removeClicked(index);
        return removes;
    }
    const Cell kind = cellOf(index);
    // A press in the margin around the pieces belongs to none of them and goes to the view.
    if (!parts.button.contains(at) && !parts.icon.contains(at) && !parts.box.contains(at))
        return false;
    if (kind == Cell::choice) {
        if (press && parts.button.contains(at))
            emit quickCreateClicked(index);
        else if (press)
            emit choiceClicked(index);
        return true;
    }
    if (kind == Cell::date) {
        // On an empty date the icon acts like the rest of the box and opens the calendar; only a
        // filled one has something to clear.
        const bool filled = index.data(Qt::EditRole).isValid();
        if (press && filled && parts.icon.contains(at))
            emit dateCleared(index);
        else if (press)
            emit dateClicked(index);
        return true;
    }
    // Among text cells only the code cell can have an icon; elsewhere the rectangle is empty and
    // contains no point.
    if (!parts.icon.contains(at))
        return false;
    if (press)
        emit scanClicked(index);
    return true;
}

QString ProductGridDelegate::plainToolTip(const QString &text)
{
    if (!Qt::mightBeRichText(text))
        return text;
    // The surrounding paragraph makes Qt read the result as rich text, which turns the escaped
    // signs back into the typed ones. Its pre setting keeps the spaces and line breaks that rich
    // text would otherwise fold together.
    return QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped());
}

bool ProductGridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                    const QModelIndex &index)
{
    if (!event || !view || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString tip = index.data(Qt::ToolTipRole).toString();
    // Hides the tip of the cell the pointer came from, which could otherwise stay up over a cell
    // that has none.
    if (tip.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // With the cell's rectangle given, Qt takes the tip down once the pointer leaves this cell.
    QToolTip::showText(event->globalPos(), plainToolTip(tip), view, option.rect);
    return true;
}

// Qt installs the delegate as a filter on the editors it opens, so their keys arrive here first.
// Only Enter and Escape are handled; Tab and the rest keep the base class's behaviour.
bool ProductGridDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (!editor || event->type() != QEvent::KeyPress)
        return QStyledItemDelegate::eventFilter(object, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // While the list is open, Enter and Escape are meant for it: they choose an entry or close the
    // list, not the cell.
    const bool popupOpen = [&] {
        auto *combo = qobject_cast<QComboBox *>(editor);
        return combo && combo->view()->isVisible();
    }();
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter on the number pad carries KeypadModifier and counts as plain Enter, while Shift,
        // Ctrl or Alt leave the key to the base class.
        if (popupOpen || key->modifiers() & ~Qt::KeypadModifier)
            break;
        // The next-field action: keep what was typed and move on, as Tab does.
        emit commitData(editor);
        // Has to follow the commit, because closing gives up the widget the value is read from.
        emit closeEditor(editor, QAbstractItemDelegate::EditNextItem);
        return true;
    case Qt::Key_Escape:
        if (popupOpen)
            break;
        // Typing reached the row as it went; Escape puts back what the cell held when it opened.
        if (auto *edit = qobject_cast<QLineEdit *>(editor)) {
            // setText() does not emit textEdited, so the restored text reaches the model only
            // through the explicit commit that follows.
            edit->setText(edit->property(originalTextProperty).toString());
            emit commitData(editor);
        }
        emit closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
        return true;
    default:
        break;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}
