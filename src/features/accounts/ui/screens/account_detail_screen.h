#pragma once

#include "accounts_table.h"

#include <QWidget>

#include <memory>
#include <optional>

class AppScope;
class QStackedWidget;
class QueryWatch;
class VButton;
class VEmptyState;
class VIconButton;
class VText;

// One account: its code and names, type and nature, balances and marks, with the way to its
// statement and, unless it is a system account, to its form. The screen watches the account's
// row, so an edit or a posted voucher shows at once.
class AccountDetailScreen : public QWidget
{
    Q_OBJECT

public:
    AccountDetailScreen(AppScope &scope, QString id, QWidget *parent = nullptr);
    ~AccountDetailScreen() override;

    enum class Page { loading, error, notFound, account };
    Page page() const;
    const std::optional<Account> &account() const { return m_account; }

    VText *title() const { return m_title; }
    // Present only for an account that is not a system account.
    VIconButton *editButton() const { return m_edit; }
    // The body's parts, rebuilt whenever the row changes; null while no account is shown.
    QWidget *body() const { return m_body; }
    VButton *retryButton() const { return m_retry; }
    VText *errorText() const { return m_errorText; }

    // Reads the account again (after a failure).
    void retry();
    void openStatement();
    void openEdit();

private:
    void watch();
    void showAccount();
    QWidget *buildBody();

    AppScope &m_scope;
    QString m_id;
    std::optional<Account> m_account;
    std::unique_ptr<QueryWatch> m_watch;
    VIconButton *m_back;
    VText *m_title;
    VIconButton *m_edit;
    QStackedWidget *m_pages;
    QWidget *m_loading;
    QWidget *m_error;
    VText *m_errorText;
    VButton *m_retry;
    VEmptyState *m_notFound;
    QWidget *m_bodyPage;
    QWidget *m_body = nullptr;
};
