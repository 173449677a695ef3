#pragma once

#include <QColor>
#include <QString>

class AppLocalizations;

// How the status donut and its legend show a stored order status: a colour and a label. The
// status is compared lower-cased; a status the table does not name keeps its stored text.
class OrderStatusLook
{
public:
    // `primary` is the theme's, for statuses outside the table.
    static QColor color(const QString &status, const QColor &primary);
    static QString label(const QString &status, const AppLocalizations &messages);
};
