/*
 * Shows statement entries in a list view whose rows are stamped from one hidden card widget.
 * setEntries() replaces the model's whole content; for a row on screen the delegate loads the
 * entry into the card, sizes it and stamps it at the row's place. Opening a row goes through the
 * same card. It holds whichever entry was loaded last, so both paths set the entry before they use
 * it.
 */
#include "features/contacts/ui/widgets/contact_statement_list.h"

#include "core/theme/app_theme.h"
#include "features/contacts/ui/widgets/statement_entry_card.h"
#include "shared/widgets/widget_stamp.h"

#include <QLayout>
#include <QPainter>
#include <QStyledItemDelegate>

int ContactStatementModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent asks for the children of a row, and a flat list has none.
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ContactStatementModel::data(const QModelIndex &index, int role) const
{
    const StatementEntry *entry = entryAt(index.row());
    if (!index.isValid() || !entry)
        return {};
    if (role == Qt::DisplayRole)
        return entry->voucherNumber;
    if (role == Qt::AccessibleTextRole)
        return entry->voucherType + u' ' + entry->voucherNumber + u' ' + entry->description;
    return {};
}

void ContactStatementModel::setEntries(std::vector<StatementEntry> entries)
{
    // The swap must stay between the two calls, since views drop their indexes on a reset.
    // Pointers from entryAt() do not outlive it either.
    beginResetModel();
    m_entries = std::move(entries);
    endResetModel();
}

const StatementEntry *ContactStatementModel::entryAt(int row) const
{
    if (row < 0 || row >= int(m_entries.size()))
        return nullptr;
    return &m_entries[std::size_t(row)];
}

class ContactStatementList::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(ContactStatementList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const StatementEntry *entry = m_list->m_model->entryAt(index.row());
        // A description makes the card 80 high instead of 64, and the last row adds 24 below, so a
        // last row with a description takes 104.
        const int card = entry && !entry->description.isEmpty() ? 80 : 64;
        return {240, card + (isLast(index) ? bottomRoom : 0)};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const StatementEntry *entry = m_list->m_model->entryAt(index.row());
        if (!entry)
            return;
        QRect box = option.rect;
        // Takes the extra room off again: a last row of 104 draws its card 80 high.
        if (isLast(index))
            box.setHeight(box.height() - bottomRoom);
        StatementEntryCard *card = m_list->m_card;
        card->setEntry(*entry);
        card->resize(box.size());
        // A hidden widget is not laid out on its own after a resize, so the layout is run by hand
        // before stamping.
        if (QLayout *layout = card->layout())
            layout->activate();
        stampWidget(painter, card, box.topLeft());
        if (isLast(index))
            return;
        painter->save();
        painter->setPen(QPen(AppTheme::of(m_list).mode.border, 1));
        // QRect::bottom() is the last pixel row, so half a pixel more centres the line on it.
        painter->drawLine(QPointF(box.left() + dividerInset, box.bottom() + 0.5),
                          QPointF(box.right() - dividerInset, box.bottom() + 0.5));
        painter->restore();
    }

private:
    static bool isLast(const QModelIndex &index) { return index.row() + 1 == index.model()->rowCount(); }

    ContactStatementList *m_list;
};

ContactStatementList::ContactStatementList(AppScope &scope, QWidget *parent)
    : QListView(parent), m_model(new ContactStatementModel(this)), m_card(new StatementEntryCard(scope, {}, this))
{
    setObjectName(QStringLiteral("contactStatementList"));
    // The card is a child of the list, and unless hidden it would appear on top of the rows.
    m_card->hide();
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // With uniform sizes the view would use one row's height for the rest.
    setUniformItemSizes(false);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex &index) { openRow(index.row()); });
}

void ContactStatementList::setEntries(std::vector<StatementEntry> entries)
{
    m_model->setEntries(std::move(entries));
}

void ContactStatementList::openRow(int row)
{
    const StatementEntry *entry = m_model->entryAt(row);
    // A row without a voucher has no document to open.
    if (!entry || !entry->voucherId)
        return;
    m_card->setEntry(*entry);
    (void)m_card->open();
}
