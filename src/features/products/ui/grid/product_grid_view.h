#pragma once

#include "shared/widgets/v_date_picker.h"

#include <QCoroTask>
#include <QDate>
#include <QPersistentModelIndex>
#include <QTableView>

#include <optional>

class ProductGridDelegate;
class ProductGridModel;

// The table both bulk grids show: the columns at their widths (scrolling sideways when the window
// is narrower), editors and filters per cell kind, the choice cells' options, the date cell, and
// the extra cell (delete or modified mark). Edits go straight into the model as they are typed.
//
// The keyboard works as in a spreadsheet: arrows move between cells, typing on a cell starts
// editing it with that character, Enter and Tab keep the edit and move on, F2 or Enter opens a
// cell (a choice's list, a date's calendar), Ctrl+V pastes into the cell through its filter.
class ProductGridView : public QTableView
{
    Q_OBJECT

public:
    struct Options
    {
        // The entry grid: a "#" column of row numbers (42 wide) before the cells, an add button
        // in each choice cell and a scan button in the code cell.
        bool rowNumbers = false;
        bool quickCreate = false;
        bool scanButton = false;
        // The date picker's first day: today (entry) or 1 January 2020 (edit).
        bool datesFromToday = true;
    };
    // The scroll distance from the end within which nearEnd is emitted.
    static constexpr int loadAheadPx = 200;
    static constexpr int rowNumberWidth = 42;
    static constexpr int removeCellWidth = 48;
    static constexpr int markCellWidth = 60;
    static constexpr int headerHeight = 36;
    // The days the date picker of a cell offers and opens at.
    using DateRange = VDatePicker::Range;
    // The range for a cell holding `current`: from today (or 1 January 2020) to 3,650 days ahead,
    // widened to take in a stored day outside it, so the picker can open on it.
    static DateRange dateRange(const std::optional<QDate> &current, const QDate &today, bool fromToday);

    ProductGridView(ProductGridModel *model, Options options, QWidget *parent = nullptr);
    using QTableView::edit;

    ProductGridModel *gridModel() const { return m_model; }
    const Options &options() const { return m_options; }
    ProductGridDelegate *gridDelegate() const { return m_delegate; }
    // The editor open in a cell (a line edit named "gridCellEditor" or a combo box named
    // "gridChoiceEditor"), or null.
    QWidget *openEditor() const;
    // Where a cell's box, icon (scan, calendar, clear), button (add, delete) and badge are, in
    // the viewport's coordinates: what a click on them must hit.
    QRect boxAt(const QModelIndex &index) const;
    QRect iconAt(const QModelIndex &index) const;
    QRect buttonAt(const QModelIndex &index) const;
    QRect badgeAt(const QModelIndex &index) const;
    // Lays the header out again after the shown columns changed.
    void applyColumns();

signals:
    // The add button of a choice cell: kind is "category", "brand" or "unit".
    void quickCreateRequested(int row, const QString &kind);
    void scanRequested(int row);
    void removeRequested(int row);
    // The vertical scroll came within loadAheadPx of its end (or the rows do not fill the view).
    void nearEnd();

protected:
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEditable(const QModelIndex &index) const;
    QStyleOptionViewItem optionFor(const QModelIndex &index) const;
    void openCell(const QModelIndex &index);
    void pasteInto(const QModelIndex &index);
    QCoro::Task<void> pickDate(QPersistentModelIndex index);
    void checkNearEnd();
    void scheduleNearEndCheck();

    ProductGridModel *m_model;
    Options m_options;
    ProductGridDelegate *m_delegate;
    bool m_movingOn = false;
    bool m_picking = false;
    bool m_nearEndCheckQueued = false;
    bool m_forwarding = false;
};
