#pragma once

#include <QStyledItemDelegate>

class OpeningInventoryModel;

// Paints an opening-inventory card (the name, the current stock and the entry field, a blue
// border while the product has a pending value) and gives it its entry field when the card is
// edited: a centred, left-to-right field of digits and a point whose every change is reported.
// A redelivered row leaves an open field's text as the user typed it.
class InventoryCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 76;
    static constexpr int gap = 8;
    static constexpr int fieldWidth = 110;

    explicit InventoryCardDelegate(const OpeningInventoryModel &model, QObject *parent = nullptr);

    // Where the entry field sits in a cell.
    static QRect fieldRect(const QRect &cell, Qt::LayoutDirection direction);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
    void updateEditorGeometry(QWidget *editor, const QStyleOptionViewItem &option,
                              const QModelIndex &index) const override;

private:
    const OpeningInventoryModel &m_model;
};
