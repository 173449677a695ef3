#pragma once

#include "features/orders/ui/widgets/order_detail_looks.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class VText;

// One line of the detail's info cards: a muted icon, the label taking the free width, then the
// trailing view when one is given, else the value in semi-bold (in its own colour when given).
class OrderDetailRow : public QWidget
{
    Q_OBJECT

public:
    OrderDetailRow(OrderDetailIcon icon, const QString &label, const QString &value, QWidget *trailing = nullptr,
                   std::optional<QColor> valueColor = std::nullopt, QWidget *parent = nullptr);

    QString label() const;
    // The value as shown; empty when a trailing view stands in its place.
    QString value() const;
    VText *valueText() const { return m_value; }
    QWidget *trailing() const { return m_trailing; }

private:
    VText *m_label = nullptr;
    VText *m_value = nullptr;
    QWidget *m_trailing = nullptr;
};
