#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

class QPainter;

// The label of a purchase order's status: compact on the list's cards (painted there through
// measure and paint), large on the order's detail. "draft", "approved", "received" and
// "cancelled" have their words and colours; any other status ("partial", "sent", whatever the
// server sends) shows as stored on slate.
class PoStatusBadge : public QWidget
{
    Q_OBJECT

public:
    struct Colors
    {
        QColor background;
        QColor text;
    };

    PoStatusBadge(const QString &status, bool large, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    void setStatus(const QString &status);
    // The label as the badge shows it now.
    QString text() const;

    static QString label(const QString &status, bool english);
    static Colors colors(const QString &status, Brightness brightness);
    // The colour of the order's card tile.
    static QColor tone(const QString &status);

    static QSizeF measure(const QString &status, bool large, bool english);
    // Draws the badge with its top-left (top-right right to left) at the rectangle's start corner.
    static void paint(QPainter &painter, const QRectF &rect, const QString &status, bool large, bool english,
                      Brightness brightness);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    bool english() const;

    QString m_status;
    bool m_large;
};
