#pragma once

#include <QStyledItemDelegate>

class ContactDocumentListModel;

// Paints a contact's order or purchase as a bordered card: for a purchase a tile with its
// kind's icon; the title with its kind and tag, the date under it; at the end the amount over
// the status. Laid out from the start edge, mirrored right to left.
class ContactDocumentDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static constexpr int cardHeight = 68;
    static constexpr int gap = 8;

    explicit ContactDocumentDelegate(const ContactDocumentListModel &model, QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    const ContactDocumentListModel &m_model;
};
