#pragma once

#include "shared/widgets/v_icons.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QAbstractButton;

// What a tap on a goods report's line offers, in a sheet from the bottom: a handle, the product's
// name, a divider and the entries. An entry's tap closes the sheet, then runs its action; a
// disabled entry (a lock, a muted text) does nothing.
class GoodsLineSheet : public QWidget
{
    Q_OBJECT

public:
    struct Entry
    {
        QString name;
        VIconData icon;
        QString title;
        QString subtitle;
        // None: the entry is shown disabled.
        std::function<void()> action;
    };

    GoodsLineSheet(const QString &title, std::vector<Entry> entries, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`.
    static GoodsLineSheet *open(QWidget *context, const QString &title, std::vector<Entry> entries);

    QAbstractButton *entry(const QString &name) const;
};
