#pragma once

#include "features/contacts/data/statement_entry.h"

#include <QAbstractListModel>
#include <QListView>

#include <vector>

class AppScope;
class StatementEntryCard;

// A contact's statement rows as a list model, in the order they are given.
class ContactStatementModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    void setEntries(std::vector<StatementEntry> entries);
    const std::vector<StatementEntry> &entries() const { return m_entries; }
    const StatementEntry *entryAt(int row) const;

private:
    std::vector<StatementEntry> m_entries;
};

// The scrolling statement of the statement tab: every row is drawn by one card kept for drawing,
// so a statement of any length costs only the rows on screen. A thin divider, inset from both
// sides, parts the rows, and the last one leaves room below it. A tap on a row that names its
// voucher opens the document behind it, as the card itself would.
class ContactStatementList : public QListView
{
    Q_OBJECT

public:
    static constexpr int dividerInset = 16;
    static constexpr int bottomRoom = 24;

    explicit ContactStatementList(AppScope &scope, QWidget *parent = nullptr);

    ContactStatementModel *statementModel() const { return m_model; }
    void setEntries(std::vector<StatementEntry> entries);
    // The card that draws the rows and opens their documents.
    StatementEntryCard *card() const { return m_card; }
    // Opens the document of a row, as a tap does.
    void openRow(int row);

private:
    class Delegate;

    ContactStatementModel *m_model;
    StatementEntryCard *m_card;
};
