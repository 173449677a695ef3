#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class AccountSearchSheet;
class AppScope;

// What the account picker hands back: the local id, the name as the sheet showed it (Arabic in
// a right-to-left layout when the account has one) and the code.
struct AccountSelection
{
    QString id;
    QString name;
    QString code;
};

// The chosen posting account, shown like a drop-down; a tap opens the searchable sheet of the
// active leaf accounts. The caller owns the choice: a pick only reaches it through `selected`,
// and it shows the pick by calling setSelection.
class AccountSearchField : public QWidget
{
    Q_OBJECT

public:
    explicit AccountSearchField(AppScope &scope, QWidget *parent = nullptr);

    // An empty id shows the placeholder, whatever the name.
    void setSelection(const QString &accountId, const QString &accountName);
    QString selectedAccountId() const { return m_id; }
    QString selectedAccountName() const { return m_name; }

    // While an action is set the field looks the same but takes no input of its own: a tap runs
    // the action instead of opening the sheet (an account the system filled in, locked until an
    // expert unlocks it). An empty action unlocks.
    void setLockedAction(std::function<void()> action);
    bool isLocked() const { return bool(m_lockedAction); }

    // What a tap does: runs the locked action, or opens the sheet.
    void activate();
    // The sheet this field opened while it is open, else null.
    AccountSearchSheet *openSheet() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void selected(const QString &id, const QString &name, const QString &code);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    AppScope &m_scope;
    QString m_id;
    QString m_name;
    std::function<void()> m_lockedAction;
    QPointer<AccountSearchSheet> m_sheet;
};
