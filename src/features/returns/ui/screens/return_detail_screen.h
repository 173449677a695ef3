#pragma once

#include "features/returns/data/return_kind.h"
#include "features/returns/data/return_record.h"
#include "shared/widgets/v_record_page.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <optional>

class AppScope;
class ReturnStatusBadge;
class VButton;

// One return with its lines and total, and the one action its status allows: approve a draft,
// reverse an approved return. The return is read when the screen opens and again after an action
// of its own; while an action runs its button is busy, so a second tap starts nothing.
class ReturnDetailScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VRecordPage::State;

    ReturnDetailScreen(AppScope &scope, ReturnKind kind, QString returnId, QWidget *parent = nullptr);
    ~ReturnDetailScreen() override;

    ReturnKind kind() const { return m_kind; }
    const QString &returnId() const { return m_id; }

    View view() const;
    const std::optional<ReturnWithItems> &shown() const { return m_shown; }
    // The failure's text while the view is error.
    const QString &error() const;
    // Null unless a return is shown.
    ReturnStatusBadge *statusBadge() const;
    // The approve or reverse button; null for any other status.
    VButton *actionButton() const;
    bool isActing() const { return m_acting; }

    void reload();
    // The two actions, each asked for first; they end at once while another runs.
    QCoro::Task<void> approve();
    QCoro::Task<void> reverse();

protected:
    void changeEvent(QEvent *event) override;

private:
    enum class Action { approve, reverse };

    QCoro::Task<void> load();
    QCoro::Task<void> act(Action action);
    void showReturn();
    QWidget *buildReturn(const ReturnWithItems &shown);
    QWidget *buildLine(const ReturnRecordItem &item, QWidget *parent);
    void setActing(bool acting);
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ReturnKind m_kind;
    QString m_id;
    std::optional<ReturnWithItems> m_shown;
    VRecordPage *m_page;
    ReturnStatusBadge *m_badge = nullptr;
    VButton *m_action = nullptr;
    bool m_acting = false;
};
