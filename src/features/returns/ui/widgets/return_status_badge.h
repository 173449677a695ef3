#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AppLocalizations;
class QPainter;

// The small coloured label of a return's status, on the detail's header and, painted through
// measure and paint, on the list's cards. "draft", "approved" and "reversed" show their shared
// message; any other status, as the server sent it, shows as stored on slate.
class ReturnStatusBadge : public QWidget
{
    Q_OBJECT

public:
    explicit ReturnStatusBadge(const QString &status, QWidget *parent = nullptr);

    const QString &status() const { return m_status; }
    void setStatus(const QString &status);
    // The label as the widget shows it now.
    QString text() const;

    static QString label(const QString &status, const AppLocalizations &l10n);
    // The status colour the pill is tinted with (ReturnStatusColors).
    static QColor tone(const QString &status);

    static QSizeF measure(const QString &status, const AppLocalizations &l10n);
    // Draws the pill with its top-left (top-right right to left) at the rectangle's start corner.
    static void paint(QPainter &painter, const QRectF &rect, const QString &status, const AppLocalizations &l10n,
                      Brightness brightness);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QString m_status;
};
