#pragma once

#include "core/theme/app_theme.h"

#include <QWidget>

// The status of a purchase invoice on its detail: "draft" amber, "approved" green, "reversed"
// red, each with its word; any other status (partial_paid, paid, whatever the server sends) shows
// as stored on grey.
class PurchaseInvoiceStatusChip : public QWidget
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor background;
        QColor text;
    };

    explicit PurchaseInvoiceStatusChip(const QString &status, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    QString text() const { return label(m_status, english()); }

    static QString label(const QString &status, bool english);
    static Colors colors(const QString &status, Brightness brightness);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool english() const;

    QString m_status;
};
