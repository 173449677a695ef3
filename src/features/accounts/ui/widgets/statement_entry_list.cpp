/*
 * Draws an account statement as one list in which row 0 stands for the summary and each later row
 * for one entry. StatementEntryList::setResult fills the summary card and the model; the model's
 * reset makes the view ask the delegate for row heights and painting again. The delegate holds no
 * statement data: it looks the row up through entryAt, loads and sizes the list's hidden cards and
 * stamps them into the row, so a single entry card serves every visible entry.
 */
#include "features/accounts/ui/widgets/statement_entry_list.h"

#include "core/theme/app_theme.h"
#include "features/accounts/ui/widgets/balance_summary_card.h"
#include "features/contacts/ui/widgets/statement_entry_card.h"
#include "shared/widgets/widget_stamp.h"

#include <QLayout>
#include <QPainter>
#include <QStyledItemDelegate>

namespace {
constexpr int sideInset = 16;
constexpr int summaryHeight = 150;
constexpr int summaryGap = 12;

// The cards are never shown, so their layout is activated by hand; otherwise the children could be
// stamped with the geometry of an earlier size.
void fit(QWidget *card, QSize size)
{
    card->resize(size);
    if (QLayout *layout = card->layout())
        layout->activate();
}
} // namespace

int StatementEntryModel::rowCount(const QModelIndex &parent) const
{
    // An empty statement has no rows at all, not even the summary. Three entries give four rows.
    if (parent.isValid() || m_result.entries.empty())
        return 0;
    return int(m_result.entries.size()) + 1;
}

QVariant StatementEntryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    if (const StatementEntry *entry = entryAt(index.row()))
        return entry->voucherNumber;
    return {};
}

void StatementEntryModel::setResult(AccountStatementResult result)
{
    beginResetModel();
    m_result = std::move(result);
    endResetModel();
}

const StatementEntry *StatementEntryModel::entryAt(int row) const
{
    // Row 0 and rows past the end give null. With three entries, row 3 maps to entries[2]. The
    // pointer refers into m_result, so it must not be kept across setResult.
    if (row < 1 || row > int(m_result.entries.size()))
        return nullptr;
    return &m_result.entries[std::size_t(row - 1)];
}

class StatementEntryList::Delegate : public QStyledItemDelegate
{
public:
    explicit Delegate(StatementEntryList *list) : QStyledItemDelegate(list), m_list(list) {}

    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &index) const override
    {
        const StatementEntry *entry = m_list->m_model->entryAt(index.row());
        // The summary row is 150 + 12 + 16 = 178 high; paint() takes 16 off the top and 12 off the
        // bottom, which leaves the card its 150.
        if (!entry)
            return {240, summaryHeight + summaryGap + sideInset};
        return {240, entry->description.isEmpty() ? 64 : 80};
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const StatementEntry *entry = m_list->m_model->entryAt(index.row());
        const QRect box = option.rect;
        if (!entry) {
            const QRect card = box.adjusted(sideInset, sideInset, -sideInset, -summaryGap);
            fit(m_list->m_summary, card.size());
            stampWidget(painter, m_list->m_summary, card.topLeft());
            return;
        }
        // The card still holds the entry painted before, so the new one goes in before the layout
        // is worked out.
        m_list->m_card->setEntry(*entry);
        fit(m_list->m_card, box.size());
        stampWidget(painter, m_list->m_card, box.topLeft());
        // The separator belongs between rows, so the last row draws none.
        if (index.row() + 1 < index.model()->rowCount()) {
            painter->save();
            painter->setPen(QPen(AppTheme::of(m_list).mode.border, 1));
            painter->drawLine(QPointF(box.left() + sideInset, box.bottom() + 0.5),
                              QPointF(box.right() - sideInset, box.bottom() + 0.5));
            painter->restore();
        }
    }

private:
    StatementEntryList *m_list;
};

StatementEntryList::StatementEntryList(AppScope &scope, QWidget *parent)
    : QListView(parent), m_model(new StatementEntryModel(this)), m_summary(new BalanceSummaryCard(this)),
      m_card(new StatementEntryCard(scope, StatementEntry{}, this))
{
    setObjectName(QStringLiteral("statementEntryList"));
    m_summary->hide();
    m_card->hide();
    setModel(m_model);
    setItemDelegate(new Delegate(this));
    setFrameShape(QFrame::NoFrame);
    setSelectionMode(QAbstractItemView::NoSelection);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    viewport()->setAutoFillBackground(false);
}

void StatementEntryList::setResult(AccountStatementResult result)
{
    // The summary must read the result first, because the next line moves it away.
    m_summary->setResult(result);
    m_model->setResult(std::move(result));
}
