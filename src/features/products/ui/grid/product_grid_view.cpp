#include "features/products/ui/grid/product_grid_view.h"

#include "core/theme/app_theme.h"
#include "features/products/ui/grid/product_grid_delegate.h"
#include "features/products/ui/grid/product_grid_model.h"
#include "shared/widgets/v_date_picker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace {

using Cell = ProductGridCell;
using Role = ProductGridModel::Role;

constexpr int headerPadding = ProductGridDelegate::cellMargin + 4;

// The header of the bulk grids: the column labels 11 bold, cut with an ellipsis, or the row
// numbers centred and dimmed.
class GridHeader : public QHeaderView
{
public:
    GridHeader(Qt::Orientation orientation, QWidget *parent)
        : QHeaderView(orientation, parent), m_labelFont(AppTextStyle::sans(11, 700).font()),
          m_numberFont(AppTextStyle::sans(12, 400).font())
    {
        setSectionsClickable(false);
        setHighlightSections(false);
    }

    // What the corner above the row numbers shows: the "#" of the row-number column.
    static void paintCorner(QPainter &painter, const QRect &rect, const QWidget *widget)
    {
        const AppTheme &theme = AppTheme::of(widget);
        painter.fillRect(rect, theme.mode.sunken);
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme.mode.border);
        painter.setFont(AppTextStyle::sans(11, 700).font());
        painter.setPen(theme.mode.text2);
        painter.drawText(rect, Qt::AlignCenter, QStringLiteral("#"));
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const AppTheme &theme = AppTheme::of(this);
        painter->save();
        if (orientation() == Qt::Horizontal) {
            painter->fillRect(rect, theme.mode.sunken);
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme.mode.border);
            const QString label = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
            const QRect area = rect.adjusted(headerPadding, 0, -headerPadding, 0);
            painter->setFont(m_labelFont);
            painter->setPen(theme.mode.text);
            const QString elided = QFontMetrics(m_labelFont).elidedText(label, Qt::ElideRight, area.width());
            painter->drawText(
                area, int(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeading | Qt::AlignVCenter)), elided);
        } else {
            // The number takes its row's tint, so a marked row reads as one band.
            const auto state =
                model() ? ProductGridModel::RowState(model()->index(logicalIndex, 0).data(Role::RowStateRole).toInt())
                        : ProductGridModel::RowState::plain;
            painter->fillRect(rect, ProductGridDelegate::rowFill(state, logicalIndex, this));
            painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), theme.mode.border);
            painter->setFont(m_numberFont);
            painter->setPen(AppColors::muted);
            painter->drawText(rect, Qt::AlignCenter, QString::number(logicalIndex + 1));
        }
        painter->restore();
    }

private:
    QFont m_labelFont;
    QFont m_numberFont;
};

} // namespace

ProductGridView::DateRange ProductGridView::dateRange(const std::optional<QDate> &current, const QDate &today,
                                                      bool fromToday)
{
    return VDatePicker::expiryRange(current, fromToday ? today : QDate(2020, 1, 1), today);
}

ProductGridView::ProductGridView(ProductGridModel *model, Options options, QWidget *parent)
    : QTableView(parent), m_model(model), m_options(options), m_delegate(new ProductGridDelegate(this))
{
    setObjectName(QStringLiteral("productGrid"));
    setHorizontalHeader(new GridHeader(Qt::Horizontal, this));
    setVerticalHeader(new GridHeader(Qt::Vertical, this));
    setModel(model);
    setItemDelegate(m_delegate);
    setShowGrid(false);
    setWordWrap(false);
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Typing on a cell, F2, a click on a cell already chosen and a double click open its editor;
    // moving between cells does not, so the arrows keep moving.
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::SelectedClicked | QAbstractItemView::DoubleClicked);

    verticalHeader()->setVisible(options.rowNumbers);
    verticalHeader()->setFixedWidth(rowNumberWidth);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(ProductGridDelegate::rowHeight);
    horizontalHeader()->setStretchLastSection(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setFixedHeight(headerHeight);
    horizontalHeader()->setTextElideMode(Qt::ElideRight);
    if (auto *corner = findChild<QAbstractButton *>(QString(), Qt::FindDirectChildrenOnly))
        corner->installEventFilter(this);

    connect(m_delegate, &ProductGridDelegate::removeClicked, this,
            [this](const QModelIndex &index) { emit removeRequested(index.row()); });
    connect(m_delegate, &ProductGridDelegate::scanClicked, this,
            [this](const QModelIndex &index) { emit scanRequested(index.row()); });
    connect(m_delegate, &ProductGridDelegate::quickCreateClicked, this, [this](const QModelIndex &index) {
        emit quickCreateRequested(index.row(), index.data(Role::KeyRole).toString());
    });
    connect(m_delegate, &ProductGridDelegate::dateCleared, this,
            [this](const QModelIndex &index) { m_model->setData(index, QVariant()); });
    // A click opens the list or the calendar once the view is done with the click.
    auto openLater = [this](const QModelIndex &index) {
        const QPersistentModelIndex cell(index);
        QTimer::singleShot(0, this, [this, cell] {
            if (cell.isValid())
                openCell(cell);
        });
    };
    connect(m_delegate, &ProductGridDelegate::choiceClicked, this, openLater);
    connect(m_delegate, &ProductGridDelegate::dateClicked, this, openLater);

    connect(model, &QAbstractItemModel::modelReset, this, &ProductGridView::applyColumns);
    // The row numbers wear their row's tint, which follows the row's values.
    connect(model, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex &from, const QModelIndex &to) {
        if (!verticalHeader()->isVisible())
            return;
        QHeaderView *numbers = verticalHeader();
        const int top = numbers->sectionViewportPosition(from.row());
        const int bottom = numbers->sectionViewportPosition(to.row()) + numbers->sectionSize(to.row());
        numbers->viewport()->update(0, top, numbers->width(), bottom - top);
    });
    connect(model, &QAbstractItemModel::modelReset, this, &ProductGridView::scheduleNearEndCheck);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ProductGridView::scheduleNearEndCheck);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &ProductGridView::checkNearEnd);
    connect(verticalScrollBar(), &QScrollBar::rangeChanged, this, &ProductGridView::checkNearEnd);
    applyColumns();
}

QWidget *ProductGridView::openEditor() const
{
    return m_delegate->openEditor();
}

QStyleOptionViewItem ProductGridView::optionFor(const QModelIndex &index) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return option;
}

QRect ProductGridView::boxAt(const QModelIndex &index) const
{
    return m_delegate->parts(optionFor(index), index).box;
}

QRect ProductGridView::iconAt(const QModelIndex &index) const
{
    return m_delegate->parts(optionFor(index), index).icon;
}

QRect ProductGridView::buttonAt(const QModelIndex &index) const
{
    return m_delegate->parts(optionFor(index), index).button;
}

QRect ProductGridView::badgeAt(const QModelIndex &index) const
{
    return m_delegate->parts(optionFor(index), index).badge;
}

void ProductGridView::applyColumns()
{
    const auto &shown = m_model->shownColumns();
    for (std::size_t i = 0; i < shown.size(); ++i)
        setColumnWidth(int(i), shown[i]->width);
    setColumnWidth(m_model->extraColumn(),
                   m_model->extraCell() == ProductGridModel::ExtraCell::remove ? removeCellWidth : markCellWidth);
}

bool ProductGridView::isEditable(const QModelIndex &index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEditable);
}

bool ProductGridView::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool mouse =
        event && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease ||
                  event->type() == QEvent::MouseButtonDblClick);
    if (!isEditable(index))
        return QTableView::edit(index, trigger, event);
    if (mouse || Cell(index.data(Role::CellRole).toInt()) != Cell::date) {
        const bool opened = QTableView::edit(index, trigger, event);
        // Typing on a cell replaces its text, and moving on selects the next field's text as a
        // form does; F2, Enter or a click open it to add to the text, the cursor at its end.
        auto *line = qobject_cast<QLineEdit *>(openEditor());
        if (opened && line && trigger != AnyKeyPressed && !m_movingOn) {
            line->deselect();
            line->end(false);
        }
        return opened;
    }
    // The date cell has no editor: Enter, F2 or a click open its calendar; typing a letter on it
    // or moving onto it does not.
    const bool asked = trigger == AllEditTriggers || (trigger & editTriggers());
    if (!asked || trigger == AnyKeyPressed)
        return false;
    pickDate(index);
    return true;
}

void ProductGridView::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    const bool forward = hint == QAbstractItemDelegate::EditNextItem;
    if (!forward && hint != QAbstractItemDelegate::EditPreviousItem) {
        QTableView::closeEditor(editor, hint);
        return;
    }
    QTableView::closeEditor(editor, QAbstractItemDelegate::NoHint);
    // Moving on opens the next field for typing, except a date: its calendar waits for Enter.
    const QModelIndex next = moveCursor(forward ? MoveNext : MovePrevious, Qt::NoModifier);
    if (!next.isValid())
        return;
    setCurrentIndex(next);
    if (Cell(next.data(Role::CellRole).toInt()) == Cell::date)
        return;
    m_movingOn = true;
    edit(next, EditKeyPressed, nullptr);
    m_movingOn = false;
}

// Tab, Enter and their backward forms skip what cannot be edited (the read-only name, the extra
// cell), so the next field is always one to type in, and stop at the grid's last field; the
// arrows still reach every cell.
QModelIndex ProductGridView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    if (action != MoveNext && action != MovePrevious)
        return QTableView::moveCursor(action, modifiers);
    const QModelIndex current = currentIndex();
    const int columns = m_model->columnCount();
    const int cells = m_model->rowCount() * columns;
    if (!current.isValid() || columns == 0)
        return QTableView::moveCursor(action, modifiers);
    const int step = action == MoveNext ? 1 : -1;
    for (int at = current.row() * columns + current.column() + step; at >= 0 && at < cells; at += step) {
        const QModelIndex next = m_model->index(at / columns, at % columns);
        if (isEditable(next))
            return next;
    }
    return {};
}

void ProductGridView::openCell(const QModelIndex &index)
{
    if (!isEditable(index))
        return;
    setCurrentIndex(index);
    const Cell kind = Cell(index.data(Role::CellRole).toInt());
    m_delegate->setOpenListOnEdit(kind == Cell::choice);
    edit(index, EditKeyPressed, nullptr);
    m_delegate->setOpenListOnEdit(false);
}

void ProductGridView::pasteInto(const QModelIndex &index)
{
    const Cell kind = Cell(index.data(Role::CellRole).toInt());
    if (!isEditable(index) || kind == Cell::choice || kind == Cell::date)
        return;
    // One cell takes one line: a row copied from a spreadsheet ends in a line break.
    QString text = QApplication::clipboard()->text();
    const qsizetype lineEnd = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (lineEnd >= 0)
        text.truncate(lineEnd);
    m_model->setData(index, text);
}

void ProductGridView::keyPressEvent(QKeyEvent *event)
{
    // While a cell is open the keys are the editor's, even when they were sent to the table.
    // Only the keys an editor takes are passed on: one it leaves (an arrow past the end of the
    // text) comes back here through its parents and moves between cells.
    if (state() == EditingState && !m_forwarding) {
        const int key = event->key();
        const bool editorKey = !event->text().isEmpty() || key == Qt::Key_Backspace || key == Qt::Key_Delete ||
                               key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Tab ||
                               key == Qt::Key_Backtab || key == Qt::Key_Escape;
        if (QWidget *editor = openEditor(); editor && editorKey) {
            QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat(),
                           ushort(event->count()));
            m_forwarding = true;
            QApplication::sendEvent(editor, &copy);
            m_forwarding = false;
            event->setAccepted(copy.isAccepted());
            return;
        }
    }
    const QModelIndex current = currentIndex();
    if (state() != EditingState && current.isValid()) {
        if (event->matches(QKeySequence::Paste)) {
            pasteInto(current);
            event->accept();
            return;
        }
        const int key = event->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && isEditable(current)) {
            openCell(current);
            event->accept();
            return;
        }
        const Cell kind = Cell(current.data(Role::CellRole).toInt());
        const QString text = event->text();
        const bool typing = !text.isEmpty() && text.at(0).isPrint() &&
                            !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (typing && isEditable(current)) {
            // A key a number cell would drop does not open it: typing "a" must not clear 12.5.
            if ((kind == Cell::decimal || kind == Cell::wholeNumber) &&
                ProductGridCells::filter(kind, text).isEmpty()) {
                event->accept();
                return;
            }
            if (kind == Cell::date) {
                if (key == Qt::Key_Space)
                    openCell(current);
                event->accept();
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}

QCoro::Task<void> ProductGridView::pickDate(QPersistentModelIndex index)
{
    if (m_picking)
        co_return;
    QPointer<ProductGridView> self(this);
    m_picking = true;
    const QVariant stored = index.data(Qt::EditRole);
    std::optional<QDate> current;
    if (stored.isValid() && stored.toDate().isValid())
        current = stored.toDate();
    const DateRange range = dateRange(current, QDate::currentDate(), m_options.datesFromToday);
    auto picking = VDatePicker::pick(this, range.initial, range.first, range.last);
    const std::optional<QDate> picked = co_await picking;
    if (!self)
        co_return;
    m_picking = false;
    // A row that went away while the calendar was open takes nothing.
    if (picked && index.isValid())
        m_model->setData(index, *picked);
}

void ProductGridView::scheduleNearEndCheck()
{
    if (m_nearEndCheckQueued)
        return;
    m_nearEndCheckQueued = true;
    // After the rows are laid out, so the scroll range counts them.
    QTimer::singleShot(0, this, [this] {
        m_nearEndCheckQueued = false;
        executeDelayedItemsLayout();
        checkNearEnd();
    });
}

void ProductGridView::checkNearEnd()
{
    if (m_model->rowCount() == 0)
        return;
    const QScrollBar *bar = verticalScrollBar();
    // With rows that do not fill the view the largest offset is 0, so this holds too.
    if (bar->value() > bar->maximum() - loadAheadPx)
        emit nearEnd();
}

void ProductGridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    scheduleNearEndCheck();
}

bool ProductGridView::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched->parent() == this && qobject_cast<QAbstractButton *>(watched)) {
        auto *corner = static_cast<QWidget *>(watched);
        QPainter painter(corner);
        GridHeader::paintCorner(painter, corner->rect(), this);
        return true;
    }
    return QTableView::eventFilter(watched, event);
}
