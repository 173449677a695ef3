#pragma once

#include <QWidget>

// The mark of an invoice that goods went back from: "مرتجع" on red for a full return, "مرتجع
// جزئي" on amber for a partial one, white on the colour with a return icon (the words are the
// same in both interface languages). Only "full" and "partial" have one (shows()).
class PurchaseInvoiceReturnBadge : public QWidget
{
    Q_OBJECT

public:
    explicit PurchaseInvoiceReturnBadge(const QString &returnStatus, QWidget *parent = nullptr);

    static bool shows(const QString &returnStatus);
    static QString label(const QString &returnStatus);
    static QColor fill(const QString &returnStatus);

    const QString &returnStatus() const { return m_status; }
    QString text() const { return label(m_status); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_status;
};
