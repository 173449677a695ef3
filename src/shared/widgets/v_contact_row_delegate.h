#pragma once

#include "contacts_table.h"

#include <QStyledItemDelegate>

#include <functional>

// A contact as a picker lists it: a round tile with the name's first letter, the name, and the
// phone under it when there is one; a hairline under the row. The rows come from the picker,
// which keeps the contacts: `contactAt` gives the one listed at a row.
class VContactRowDelegate : public QStyledItemDelegate
{
public:
    static constexpr int rowHeight = 60;
    static constexpr int avatarEdge = 36;

    // `inset` is the room from the row's edges to the tile and the text.
    VContactRowDelegate(std::function<const Contact &(int row)> contactAt, int inset, QObject *parent = nullptr);

    // The tile's letter: the trimmed name's first, upper case, or "?" for a blank name.
    static QString initialOf(const QString &name);

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    std::function<const Contact &(int row)> m_contactAt;
    int m_inset;
};
