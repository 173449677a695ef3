#pragma once

#include "features/vouchers/ui/widgets/account_search_field.h"

#include <QWidget>

#include <memory>

class AppScope;
class QAbstractItemView;
class QueryWatch;

// The searchable list of the active leaf accounts, in a draggable sheet. It closes with a pick
// (`picked` fires once) or without one; either way `closed` fires.
class AccountSearchSheet : public QWidget
{
    Q_OBJECT

public:
    static AccountSearchSheet *open(QWidget *context, AppScope &scope);

    explicit AccountSearchSheet(AppScope &scope, QWidget *parent = nullptr);
    ~AccountSearchSheet() override;

    // The accounts listed now.
    int rowCount() const;
    // Picks the account listed at `row`, as a tap on it does, and closes the sheet.
    void pickRow(int row);
    QAbstractItemView *list() const;

signals:
    void picked(const AccountSelection &selection);
    void closed();

private:
    struct State;
    std::unique_ptr<State> m_state;
};
