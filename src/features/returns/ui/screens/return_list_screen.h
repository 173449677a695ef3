#pragma once

#include "features/returns/data/return_kind.h"
#include "shared/widgets/v_list_states.h"

#include <QString>
#include <QWidget>

#include <map>

class AppScope;
class QLabel;
class QListView;
class ReturnCardDelegate;
class ReturnListModel;
class VButton;
class VEmptyState;
class VIconButton;
class VoucherFilterChip;
class VText;

// The sales returns or the purchase returns, filtered by status, each as a card that opens the
// return; the add button opens the form of the kind.
class ReturnListScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    ReturnListScreen(AppScope &scope, ReturnKind kind, QWidget *parent = nullptr);
    ~ReturnListScreen() override;

    ReturnKind kind() const { return m_kind; }

    // "Sales Returns" / "Purchase Returns" in the interface language.
    static QString titleFor(ReturnKind kind, const QWidget *view);

    ReturnListModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    ReturnCardDelegate *cardDelegate() const { return m_cards; }
    VText *title() const { return m_title; }
    // "all", "draft", "approved" or "reversed".
    VoucherFilterChip *statusChip(const QString &key) const;
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    QLabel *errorText() const { return m_states->errorText(); }
    VButton *retryButton() const { return m_states->retryButton(); }
    VIconButton *addButton() const { return m_add; }
    View view() const { return m_states->view(); }

    // Pull to refresh: the list is read again with the same filter.
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *buildChips();
    QWidget *buildStates();
    void refreshChips();
    void refreshState();
    void relayout();
    void openReturn(const QModelIndex &index);
    void openForm();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    ReturnKind m_kind;
    ReturnListModel *m_model;
    ReturnCardDelegate *m_cards;
    VText *m_title = nullptr;
    std::map<QString, VoucherFilterChip *> m_chips;
    VListStates *m_states = nullptr;
    QWidget *m_listPage = nullptr;
    QListView *m_list = nullptr;
    VIconButton *m_add = nullptr;
};
