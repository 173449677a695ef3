#pragma once

#include "features/orders/ui/widgets/order_detail_looks.h"

#include <QColor>
#include <QString>
#include <QWidget>

// A small pill of the order detail: an icon and a bold label, both in the foreground that
// StatusColors gives the accent, on its tinted background. The label is plain text.
class OrderInfoChip : public QWidget
{
    Q_OBJECT

public:
    OrderInfoChip(OrderDetailIcon icon, const QString &label, const QColor &accent, QWidget *parent = nullptr);

    const QString &label() const { return m_label; }
    const QColor &accent() const { return m_accent; }
    const OrderDetailIcon &icon() const { return m_icon; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    OrderDetailIcon m_icon;
    QString m_label;
    QColor m_accent;
};
