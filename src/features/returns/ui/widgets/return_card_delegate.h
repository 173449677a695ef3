#pragma once

#include "features/returns/ui/widgets/return_card.h"

#include <QStyledItemDelegate>

#include <optional>

class ReturnListModel;

// Paints one ReturnCard per row of a ReturnListModel, each on a bordered card with a small gap
// to the next; nothing here is a widget per return. The card's name is the model's, loaded on
// the first paint that asks for it.
class ReturnCardDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int gap = 10;

    explicit ReturnCardDelegate(const ReturnListModel &model, QObject *parent = nullptr);

    // The width of every cell (the view sets it on resize); the height follows from the look.
    void setWidth(int width) { m_width = width; }
    // The cell of a row in `widget`, the gap included.
    QSize cellSize(const QWidget *widget) const;

    QRectF cardRect(const QRect &cell) const;
    // The card's parts as they are drawn in `cell` of `widget`; none for a row that is not there.
    std::optional<ReturnCard> cardFor(const QModelIndex &index, const QRect &cell, const QWidget *widget) const;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const ReturnListModel &m_model;
    int m_width = 360;
};
