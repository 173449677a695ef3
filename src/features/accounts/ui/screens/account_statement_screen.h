#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AccountStatementProvider;
class AppScope;
class QStackedWidget;
class StatementEntryList;
class VButton;
class VEmptyState;
class VIconButton;
class VText;

// One account's booked lines in the period kept for the run, under their opening and closing
// balance and totals. An empty statement says whether the server could not be asked, and then
// offers to ask again.
class AccountStatementScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, empty, content };

    AccountStatementScreen(AppScope &scope, QString accountId, std::optional<QString> title = std::nullopt,
                           QWidget *parent = nullptr);

    const QString &accountId() const { return m_accountId; }
    View view() const { return m_view; }
    QString title() const;
    AccountStatementProvider *provider() const { return m_provider; }

    VButton *rangeButton() const { return m_rangeButton; }
    VIconButton *clearButton() const { return m_clearButton; }
    VText *errorText() const { return m_errorText; }
    VButton *retryButton() const { return m_retry; }
    VEmptyState *emptyState() const { return m_empty; }
    StatementEntryList *list() const { return m_list; }

    // What the period button does: the picker, then the picked period for every statement.
    QCoro::Task<void> pickRange();

private:
    void showState();
    void showRange();

    AppScope &m_scope;
    QString m_accountId;
    AccountStatementProvider *m_provider;
    View m_view = View::loading;
    VIconButton *m_back;
    VText *m_title;
    VButton *m_rangeButton;
    VIconButton *m_clearButton;
    QStackedWidget *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    VText *m_errorText;
    VButton *m_retry;
    QWidget *m_emptyPage;
    VEmptyState *m_empty;
    StatementEntryList *m_list;
    bool m_picking = false;
};
