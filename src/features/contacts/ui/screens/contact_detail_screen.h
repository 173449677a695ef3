#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class AppScope;
class ContactBalanceSection;
class ContactInfoCard;
class ContactPaymentButtons;
class ContactStatementWatch;
class QBoxLayout;
class QScrollArea;
class QStackedLayout;
class QStackedWidget;
class QTabBar;
class QVBoxLayout;
class VIconButton;
class VText;

// One contact: who it is, what it owes or is owed and how fresh that figure is, the payment
// shortcuts of its roles, and its statement, orders and purchases in three tabs under a tab
// bar that stays at the top once the header above it has scrolled away. The contact comes from
// ContactDetailCache and is read again whenever the cache lets it go (Retry, a save of its
// form); the balance and the statement come from the contact's statement watch.
class ContactDetailScreen : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, missing, shown };
    enum Tab { statementTab = 0, ordersTab = 1, purchasesTab = 2 };

    // The header's two cards sit side by side from this width of the screen.
    static constexpr int sideBySideWidth = 840;

    ContactDetailScreen(AppScope &scope, QString contactId, QWidget *parent = nullptr);
    ~ContactDetailScreen() override;

    const QString &contactId() const { return m_id; }
    View view() const { return m_view; }
    const std::optional<Contact> &contact() const { return m_contact; }
    const QString &error() const { return m_error; }
    QString title() const;

    VIconButton *exportButton() const { return m_export; }
    VIconButton *editButton() const { return m_edit; }
    // Null until a contact is shown.
    ContactInfoCard *infoCard() const { return m_info; }
    ContactBalanceSection *balanceSection() const { return m_balance; }
    ContactPaymentButtons *paymentButtons() const { return m_payments; }
    QTabBar *tabBar() const { return m_tabBar; }
    QWidget *tabPage(Tab tab) const;
    QScrollArea *scrollArea() const { return m_scroll; }
    const std::shared_ptr<ContactStatementWatch> &statementWatch() const { return m_watch; }

    // Whether the export has what it needs: the statement and the balance both read.
    bool canExport() const;
    // What the export button does.
    QCoro::Task<void> exportStatement();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QCoro::Task<void> load();
    void showContact();
    void buildBody();
    void refreshHeader();
    void refreshBalance();
    void refreshFreshness();
    void refreshExport();
    void refreshTexts();
    void placeHeaderCards();
    void fitPages();
    bool forwardWheel(QWidget *target, QWheelEvent *event);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    QString m_id;
    View m_view = View::loading;
    std::optional<Contact> m_contact;
    QString m_error;
    quint64 m_reads = 0;
    std::shared_ptr<ContactStatementWatch> m_watch;

    VText *m_title = nullptr;
    VIconButton *m_export = nullptr;
    VIconButton *m_edit = nullptr;
    QStackedLayout *m_stack = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_missingPage = nullptr;

    QScrollArea *m_scroll = nullptr;
    QWidget *m_header = nullptr;
    QBoxLayout *m_headerCards = nullptr;
    QVBoxLayout *m_headerColumn = nullptr;
    ContactInfoCard *m_info = nullptr;
    ContactBalanceSection *m_balance = nullptr;
    ContactPaymentButtons *m_payments = nullptr;
    QWidget *m_tabStrip = nullptr;
    QTabBar *m_tabBar = nullptr;
    QStackedWidget *m_pages = nullptr;
};
