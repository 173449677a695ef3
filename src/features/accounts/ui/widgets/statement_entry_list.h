#pragma once

#include "features/accounts/data/account_statement_result.h"

#include <QAbstractListModel>
#include <QListView>

class AppScope;
class BalanceSummaryCard;
class StatementEntryCard;

// An account's statement as one list: the summary first, then the entries oldest first.
class StatementEntryModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setResult(AccountStatementResult result);
    const AccountStatementResult &result() const { return m_result; }
    // The entry on a row below the summary, else null.
    const StatementEntry *entryAt(int row) const;

private:
    AccountStatementResult m_result;
};

// The scrolling statement: each row is drawn by a card kept for drawing only, so a statement of
// any length costs the rows on screen.
class StatementEntryList : public QListView
{
    Q_OBJECT

public:
    StatementEntryList(AppScope &scope, QWidget *parent = nullptr);

    StatementEntryModel *statementModel() const { return m_model; }
    void setResult(AccountStatementResult result);
    // The cards that draw the summary and the rows.
    BalanceSummaryCard *summaryCard() const { return m_summary; }
    StatementEntryCard *entryCard() const { return m_card; }

private:
    class Delegate;

    StatementEntryModel *m_model;
    BalanceSummaryCard *m_summary;
    StatementEntryCard *m_card;
};
