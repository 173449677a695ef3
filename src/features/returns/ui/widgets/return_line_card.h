#pragma once

#include "features/returns/providers/return_item_input.h"

#include <QWidget>

#include <functional>

class VIconButton;
class VText;

// One line of a return being entered: the product's name over "2.0 x 15.00", the line's total in
// bold at the end, and a delete button in the error colour.
class ReturnLineCard : public QWidget
{
    Q_OBJECT

public:
    ReturnLineCard(const ReturnItemInput &line, std::function<void()> onDelete, QWidget *parent = nullptr);

    // quantity × unit price + tax − discount.
    static double totalOf(const ReturnItemInput &line);
    // The quantity as a plain decimal ("2.0"), " x " and the unit price as an amount.
    static QString quantityText(const ReturnItemInput &line);

    VText *nameText() const { return m_name; }
    VText *quantityLine() const { return m_quantity; }
    VText *totalText() const { return m_total; }
    VIconButton *deleteButton() const { return m_delete; }

private:
    VText *m_name;
    VText *m_quantity;
    VText *m_total;
    VIconButton *m_delete;
};
