#pragma once

#include <QTableView>

class ProductGridModel;

// The table both bulk grids show: the columns at their widths (scrolling sideways when the window
// is narrower), editors and filters per cell kind, the choice cells' options, the date cell, and
// the extra cell (delete or modified mark). Edits go straight into the model as they are typed.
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

    ProductGridView(ProductGridModel *model, Options options, QWidget *parent = nullptr);

    ProductGridModel *gridModel() const { return m_model; }
    const Options &options() const { return m_options; }
    // Lays the header out again after the shown columns changed.
    void applyColumns();

signals:
    // The add button of a choice cell: kind is "category", "brand" or "unit".
    void quickCreateRequested(int row, const QString &kind);
    void scanRequested(int row);
    void removeRequested(int row);
    // The vertical scroll came within loadAheadPx of its end (or the rows do not fill the view).
    void nearEnd();

private:
    ProductGridModel *m_model;
    Options m_options;
};
