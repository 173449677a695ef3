/*
 * Draws each line of a running count as a card and handles the taps and typing that change its
 * count. partsOf() places the boxes for painting, hit testing and the editor alike, so what is
 * drawn is also what reacts. Buttons and editor both go through setCurrent(), which records the
 * new count locally and hands it to the callback. Until the owner reports the write done through
 * settled(), countOf() keeps the local count in view over what the model returns.
 */
#include "features/stock_take/ui/widgets/stock_take_count_delegate.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "features/stock_take/data/stock_take_numbers.h"
#include "features/stock_take/providers/stock_take_items_model.h"
#include "features/stock_take/ui/widgets/stock_take_badge.h"
#include "features/stock_take/ui/widgets/stock_take_colors.h"
#include "shared/widgets/data_text.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_pill.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

constexpr int padding = 12;
constexpr int button = 32;
constexpr int fieldWidth = 72;
constexpr int pillWidth = 76;
constexpr int controlHeight = 32;
// Digits only, and no more than a count can hold exactly.
const QRegularExpression countPattern(QStringLiteral("[0-9\\x{0660}-\\x{0669}\\x{06F0}-\\x{06F9}]{0,15}"));

// Lays out left to right; a right-to-left view mirrors each box in the cell.
QRect mirrored(const QRect &box, const QRect &cell, Qt::LayoutDirection direction)
{
    if (direction != Qt::RightToLeft)
        return box;
    // QRect::right() is the last pixel inside the box. In a cell from 0 to 99, a box at 10 to 29
    // moves to 0 + 99 - 29 = 70 and ends at 89, so it keeps its distance of 10 from the opposite
    // edge.
    return QRect(cell.left() + cell.right() - box.right(), box.top(), box.width(), box.height());
}

const AppTheme &themeOf(const QStyleOptionViewItem &option)
{
    return AppTheme::of(AppTheme::brightnessOf(option.palette));
}

// The line icons have no minus: it is the plus without its upright.
void paintButton(QPainter &p, const QRect &box, bool plus, bool enabled, const AppTheme &theme)
{
    QColor fill = theme.colorScheme.secondaryContainer;
    QColor ink = theme.colorScheme.onSecondaryContainer;
    if (!enabled) {
        fill = theme.mode.sunken;
        ink = theme.mode.text2;
        ink.setAlphaF(0.4f);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(box), AppRadius::smallTile, AppRadius::smallTile);
    // The 32 pixel button leaves a 16 pixel glyph, and the minus stroke starts 3 further in on
    // both sides, which makes it 10 long before its round caps.
    const QRectF glyph = QRectF(box).adjusted(8, 8, -8, -8);
    if (plus) {
        VIcons::paint(p, VIcons::plus, glyph, ink);
        return;
    }
    QPen stroke(ink, 2.0);
    stroke.setCapStyle(Qt::RoundCap);
    p.setPen(stroke);
    const qreal y = glyph.center().y();
    p.drawLine(QPointF(glyph.left() + 3, y), QPointF(glyph.right() - 3, y));
}

} // namespace

StockTakeCountDelegate::StockTakeCountDelegate(CountChanged onCount, QObject *parent)
    : QStyledItemDelegate(parent), m_onCount(std::move(onCount))
{
}

StockTakeCountDelegate::Parts StockTakeCountDelegate::partsOf(const QRect &cell, bool tablet,
                                                               Qt::LayoutDirection direction)
{
    Parts p;
    // Half a gap is left free above and below, so two neighbouring cards stand a whole gap apart.
    p.card = cell.adjusted(0, gap / 2, 0, -gap / 2);
    const QRect inner = p.card.adjusted(padding, padding, -padding, -padding);
    // On a tablet everything shares one centred row; on a phone the controls sit at the bottom
    // under two lines of text. The + 1 makes up for the inclusive bottom(): with a bottom of 99
    // the controls start at 68 and fill 68 to 99.
    const int controlsTop = tablet ? inner.center().y() - controlHeight / 2 : inner.bottom() - controlHeight + 1;
    QRect pill(inner.right() - pillWidth + 1, controlsTop, pillWidth, controlHeight);
    QRect minus, field, plus, name, system;
    if (tablet) {
        plus = QRect(pill.left() - gap - button, controlsTop, button, button);
        field = QRect(plus.left() - gap - fieldWidth, controlsTop, fieldWidth, controlHeight);
        minus = QRect(field.left() - gap - button, controlsTop, button, button);
        // The tablet row is laid out from the trailing edge inwards, and this is the width left
        // for name and system quantity. The quantity takes a quarter but at least 60: 400 gives
        // 100, while 200 gives 60 rather than 50. The name gets the remainder.
        const int rest = minus.left() - gap - inner.left();
        const int systemWidth = std::max(60, rest / 4);
        system = QRect(minus.left() - gap - systemWidth, controlsTop, systemWidth, controlHeight);
        name = QRect(inner.left(), controlsTop, system.left() - gap - inner.left(), controlHeight);
    } else {
        minus = QRect(inner.left(), controlsTop, button, button);
        field = QRect(minus.right() + 1 + gap, controlsTop, fieldWidth, controlHeight);
        plus = QRect(field.right() + 1 + gap, controlsTop, button, button);
        name = QRect(inner.left(), inner.top(), inner.width(), 22);
        system = QRect(inner.left(), inner.top() + 22, inner.width(), 18);
    }
    p.name = mirrored(name, cell, direction);
    p.system = mirrored(system, cell, direction);
    p.minus = mirrored(minus, cell, direction);
    p.field = mirrored(field, cell, direction);
    p.plus = mirrored(plus, cell, direction);
    p.pill = mirrored(pill, cell, direction);
    return p;
}

// Returns the line's local entry, creating it from the model on first use, and takes in a changed
// stored value. Painting calls this too, hence a const method that writes to m_counts.
StockTakeCountDelegate::Count &StockTakeCountDelegate::countOf(const QModelIndex &index) const
{
    const QString id = index.data(StockTakeItemsModel::IdRole).toString();
    const double stored = index.data(StockTakeItemsModel::CountedRole).toDouble();
    auto it = m_counts.find(id);
    if (it == m_counts.end())
        return *m_counts.insert(id, {stored, stored, 0, std::nullopt});
    if (it->stored != stored) {
        it->stored = stored;
        // The shown count follows the model only when no write is pending and the value is not the
        // one last written. Typing 1 and then 12 leaves two writes pending; when the model reports
        // 1, the field stays at 12. Once both have settled, a change to 7 from elsewhere replaces
        // it. A line never written has no last value and simply follows the model.
        if (it->writing == 0 && it->written != stored)
            it->current = stored;
    }
    return *it;
}

double StockTakeCountDelegate::currentCount(const QModelIndex &index) const
{
    return countOf(index).current;
}

// Takes back one pending write counted by setCurrent(), so it has to be called once for every
// count passed to the callback. While the number stays above zero, countOf() does not show new
// stored values. An unknown id, or a line with nothing pending, is ignored.
void StockTakeCountDelegate::settled(const QString &itemId)
{
    const auto it = m_counts.find(itemId);
    if (it != m_counts.end() && it->writing > 0)
        --it->writing;
}

void StockTakeCountDelegate::setCurrent(const QModelIndex &index, double count)
{
    Count &line = countOf(index);
    // The entry is updated before the callback runs, so a model change made during that call is
    // already recognised as the line's own write.
    line.current = count;
    line.written = count;
    ++line.writing;
    if (m_onCount)
        m_onCount(index.data(StockTakeItemsModel::IdRole).toString(), count);
}

void StockTakeCountDelegate::increment(const QModelIndex &index)
{
    // Starts from the local count, not the stored one, so two quick taps on 5 give 7 even if the
    // first write has not come back.
    setCurrent(index, currentCount(index) + 1);
}

void StockTakeCountDelegate::decrement(const QModelIndex &index)
{
    const double current = currentCount(index);
    // At zero nothing is changed or reported, in line with the dimmed minus button that paint()
    // draws.
    if (current > 0)
        setCurrent(index, current - 1);
}

QSize StockTakeCountDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const
{
    // As wide as the list shows, so the card follows the window.
    const auto *view = qobject_cast<const QAbstractItemView *>(option.widget);
    const int width = view ? view->viewport()->width() : option.rect.width();
    return {width, m_tablet ? tabletHeight : phoneHeight};
}

void StockTakeCountDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                   const QModelIndex &index) const
{
    // The index must come straight from a StockTakeItemsModel. Through a proxy model the cast
    // gives null and the row stays blank.
    const auto *model = qobject_cast<const StockTakeItemsModel *>(index.model());
    const StockTakeItem *item = model ? model->itemAt(index.row()) : nullptr;
    if (!item)
        return;
    const AppTheme &theme = themeOf(option);
    const Qt::LayoutDirection direction = option.direction;
    const Parts parts = partsOf(option.rect, m_tablet, direction);
    // The field shows this local count, while border and pill use the variance held by the model,
    // so they catch up once the model has the new count.
    const double current = countOf(index).current;

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setLayoutDirection(direction);
    const QColor border = item->variance != 0.0 ? StockTakeColors::ofVariance(item->variance) : theme.mode.border;
    painter->setPen(QPen(border, item->variance != 0.0 ? 1.5 : AppStroke::hairline));
    painter->setBrush(theme.mode.card);
    painter->drawRoundedRect(QRectF(parts.card).adjusted(0.5, 0.5, -0.5, -0.5), AppRadius::largeTile,
                             AppRadius::largeTile);

    const Qt::Alignment start = Qt::AlignVCenter | Qt::AlignLeading;
    QFont nameFont = AppTextStyle::sans(14, 600).font();
    painter->setFont(nameFont);
    painter->setPen(theme.mode.text);
    DataText::draw(*painter, parts.name, start, item->productName, direction, Qt::ElideRight);

    QFont small = AppTextStyle::sans(12, 400).font();
    painter->setFont(small);
    painter->setPen(theme.mode.text2);
    const QString system = StockTakeNumbers::quantity(item->systemQuantity);
    // The tablet layout shows the bare number; the phone layout puts the label in front of it on
    // the same line.
    if (m_tablet) {
        DataText::draw(*painter, parts.system, Qt::AlignCenter, system, direction);
    } else {
        const AppLocalizations &l10n = StockTakeBadge::messagesFor(direction);
        const QString line = l10n.systemQty() + QStringLiteral(": ") + system;
        painter->drawText(parts.system, int(start) | Qt::TextSingleLine,
                          QFontMetrics(small).elidedText(line, Qt::ElideRight, parts.system.width()));
    }

    paintButton(*painter, parts.minus, false, current > 0, theme);
    paintButton(*painter, parts.plus, true, true, theme);

    painter->setPen(QPen(theme.mode.border, AppStroke::fieldOutline));
    painter->setBrush(theme.mode.background);
    painter->drawRoundedRect(QRectF(parts.field).adjusted(0.75, 0.75, -0.75, -0.75), AppRadius::control,
                             AppRadius::control);
    painter->setFont(AppTextStyle::sans(14, 700).font());
    painter->setPen(theme.mode.text);
    DataText::draw(*painter, parts.field, Qt::AlignCenter, StockTakeNumbers::countField(current), direction);

    VPill::paint(*painter, QRectF(parts.pill), StockTakeColors::varianceBackground(item->variance));
    painter->setFont(AppTextStyle::sans(13, 700).font());
    painter->setPen(StockTakeColors::ofVariance(item->variance));
    DataText::draw(*painter, parts.pill, Qt::AlignCenter, StockTakeNumbers::variance(item->variance), direction);
    painter->restore();
}

bool StockTakeCountDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                         const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Buttons act on release, and other events keep the default handling.
    if (event->type() != QEvent::MouseButtonRelease)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const Parts parts = partsOf(option.rect, m_tablet, option.direction);
    const QPoint at = mouse->position().toPoint();
    if (parts.plus.contains(at)) {
        increment(index);
        return true;
    }
    if (parts.minus.contains(at)) {
        decrement(index);
        return true;
    }
    if (parts.field.contains(at)) {
        // Opens the editor through createEditor() and setEditorData(). The option carries the view
        // as a const widget, but edit() is not const, hence the cast.
        if (auto *view = qobject_cast<QAbstractItemView *>(const_cast<QWidget *>(option.widget)))
            view->edit(index);
        return true;
    }
    return false;
}

QWidget *StockTakeCountDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &,
                                              const QModelIndex &index) const
{
    auto *field = new QLineEdit(parent);
    field->setObjectName(QStringLiteral("stockTakeCountField"));
    field->setAlignment(Qt::AlignCenter);
    field->setLayoutDirection(Qt::LeftToRight);
    // The field sits in the card's small count box: the theme's roomy field padding would leave
    // no height for the digits.
    field->setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 4px; }"));
    // Fifteen digits stay below 2^53, about 9.007 * 10^15, up to which a double holds every whole
    // number. The pattern also accepts no digits, so the field can be emptied while typing.
    field->setValidator(new QRegularExpressionValidator(countPattern, field));
    field->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont bold = field->font();
    bold.setBold(true);
    field->setFont(bold);
    // A plain index would go stale if rows moved while the editor is open. The persistent one
    // follows its row and turns invalid when the row is removed.
    const QPersistentModelIndex line(index);
    // textEdited fires for the user's edits but not for setText(), so filling the field in
    // setEditorData() does not start another write.
    connect(field, &QLineEdit::textEdited, this, [this, line](const QString &text) {
        // An empty field, or anything that is no count, changes nothing.
        const std::optional<double> count = StockTakeNumbers::readCount(text);
        if (!count || !line.isValid())
            return;
        const_cast<StockTakeCountDelegate *>(this)->setCurrent(line, *count);
    });
    return field;
}

void StockTakeCountDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *field = qobject_cast<QLineEdit *>(editor);
    if (!field)
        return;
    // The view calls this when the editor opens and again when the line's data changes. A newly
    // opened field is unmodified, so it passes the check below and gets filled.
    const Count &line = countOf(index);
    // The card's own writes coming back leave what the user is typing alone, an emptied field too.
    const bool echo = line.writing > 0 || (line.written && *line.written == line.stored);
    if (echo && field->isModified())
        return;
    // Compares numbers, not text: with a count of 7 a field reading 07 is left as it is, and the
    // cursor does not jump.
    const std::optional<double> typed = StockTakeNumbers::readCount(field->text());
    if (typed && *typed == line.current)
        return;
    field->setText(StockTakeNumbers::countField(line.current));
}

// Overridden to do nothing, because the default would write the editor's text to the model when it
// closes.
void StockTakeCountDelegate::setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const
{
    // Every keystroke has been saved as it was typed.
}

void StockTakeCountDelegate::updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                                                  const QModelIndex &) const
{
    // Two pixels smaller on each side, 68 by 28 within the 72 by 32 box, so the outline drawn by
    // paint() stays visible around the editor.
    editor->setGeometry(partsOf(option.rect, m_tablet, option.direction).field.adjusted(2, 2, -2, -2));
}
