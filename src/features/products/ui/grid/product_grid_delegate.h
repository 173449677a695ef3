#pragma once

#include "features/products/ui/grid/product_grid_model.h"

#include <QColor>
#include <QFont>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QStyledItemDelegate>

class ProductGridView;

// Paints every cell of a bulk grid and opens one editor at a time: a line edit for text and
// number cells (filtered as it is typed or pasted), a combo box for a choice. The date cell, the
// buttons in a cell and the extra cell have no editor: a click on them is reported to the view.
// Nothing here is a widget per cell, so a thousand rows cost a thousand painted rows, no more.
class ProductGridDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    // The space around each cell's box, the height of a row and the side of a button in a cell.
    static constexpr int cellMargin = 4;
    static constexpr int rowHeight = 44;
    static constexpr int buttonSide = 24;
    static constexpr int boxRadius = 6;
    static constexpr int innerSpacing = 8;

    // Where the pieces of one cell are, in the view's coordinates; an empty rectangle for a piece
    // the cell does not have.
    struct Parts
    {
        QRect box;    // the outlined field (text, number, choice, date)
        QRect editor; // where an open editor sits: the box less the icon inside it
        QRect icon;   // the scan icon of the code cell, the calendar or clear icon of the date cell
        QRect button; // the add button after a choice, the delete button of the extra cell
        QRect badge;  // the quantity change after the quantity box
    };

    explicit ProductGridDelegate(ProductGridView *view);

    Parts parts(const QStyleOptionViewItem &option, const QModelIndex &index) const;
    // The fill of a row: amber when modified, the error tint when incomplete, else one of two
    // light shades, odd rows shaded.
    static QColor rowFill(ProductGridModel::RowState state, int row, const QWidget *widget);
    // The badge text of a quantity change: "+3", "-2.50"; empty for no change.
    static QString deltaText(double delta);

    // Whether the next combo box opens its list at once (a click or Enter on the cell).
    void setOpenListOnEdit(bool open) { m_openList = open; }
    // The cell whose editor is open, or an invalid index, and that editor.
    QModelIndex editingIndex() const { return m_editing; }
    QWidget *openEditor() const { return m_editor; }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                   const QModelIndex &index) override;
    // A tooltip as Qt shows it: a text that might read as markup (a product named "<b>") is
    // escaped, so it shows as typed.
    static QString plainToolTip(const QString &text);

signals:
    void quickCreateClicked(const QModelIndex &index);
    void scanClicked(const QModelIndex &index);
    void removeClicked(const QModelIndex &index);
    void dateClicked(const QModelIndex &index);
    void dateCleared(const QModelIndex &index);
    void choiceClicked(const QModelIndex &index);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;

private:
    void paintBackground(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;
    void paintBox(QPainter *painter, const QRect &box, bool focused, const QWidget *widget) const;
    void paintText(QPainter *painter, const QRect &rect, const QString &text, const QFont &font, const QColor &color,
                   Qt::Alignment alignment, Qt::LayoutDirection direction) const;
    void paintBadge(QPainter *painter, const QRect &rect, double delta) const;
    void paintExtra(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const;

    ProductGridView *m_view;
    QFont m_cellFont;
    QFont m_smallFont;
    QFont m_nameFont;
    QFont m_badgeFont;
    bool m_openList = false;
    mutable QPersistentModelIndex m_editing;
    mutable QPointer<QWidget> m_editor;
};
