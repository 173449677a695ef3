#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AppLocalizations;
class QPainter;

// The order status pill of the order card, the order detail and a customer's list of orders.
// The status is looked up lower-cased; a status outside the known ones shows as stored on the
// neutral tone. Delegates that paint cards draw the same pill through measure and paint.
class OrderStatusBadge : public QWidget
{
    Q_OBJECT

public:
    enum class Size { small, large };

    OrderStatusBadge(const QString &status, Size size, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    void setStatus(const QString &status);

    // The shared message of the status ("Pending", "Refund" for "refunded", ...), or the status
    // as stored.
    static QString label(const QString &status, const AppLocalizations &l10n);
    // The accent the pill is tinted with (StatusColors resolves it).
    static QColor tone(const QString &status);

    static QSizeF measure(const QString &status, Size size, const AppLocalizations &l10n);
    // Draws the pill with its top-left (top-right right to left) at the rectangle's start corner.
    static void paint(QPainter &painter, const QRectF &rect, const QString &status, Size size,
                      const AppLocalizations &l10n, Brightness brightness);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_status;
    Size m_size;
};
