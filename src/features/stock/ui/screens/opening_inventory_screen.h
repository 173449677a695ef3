#pragma once

#include "shared/widgets/v_list_states.h"

#include <QWidget>

class AppScope;
class InventoryCardDelegate;
class OpeningInventoryModel;
class QLabel;
class QLineEdit;
class QListView;
class VButton;
class VEmptyState;
class VIconButton;
class VText;

// Opening inventory: every active product with its current stock and an entry field; the
// quantities typed are kept as pending values and saved together. A save works on the values
// as they stood when it began: an edit made during it stays pending for the next save.
class OpeningInventoryScreen : public QWidget
{
    Q_OBJECT

public:
    using View = VListStates::View;

    OpeningInventoryScreen(AppScope &scope, QWidget *parent = nullptr);
    ~OpeningInventoryScreen() override;

    OpeningInventoryModel *model() const { return m_model; }
    QListView *listView() const { return m_list; }
    VText *title() const { return m_title; }
    QLineEdit *searchField() const { return m_search; }
    VIconButton *searchButton() const { return m_searchButton; }
    QWidget *saveBar() const { return m_saveBar; }
    VText *saveCount() const { return m_saveCount; }
    VButton *saveButton() const { return m_save; }
    VEmptyState *emptyState() const { return m_states->emptyState(); }
    QLabel *errorText() const { return m_states->errorText(); }
    View view() const { return m_states->view(); }
    bool isSaving() const { return m_saving; }

    void setSearchOpen(bool open);
    // Saves the pending values, unless there are none or a save runs.
    void saveAll();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildBar();
    QWidget *buildInfo();
    QWidget *buildStates();
    QWidget *buildSaveBar();
    void refreshState();
    void refreshSaveBar();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    OpeningInventoryModel *m_model;
    InventoryCardDelegate *m_cards;
    VText *m_title = nullptr;
    QLineEdit *m_search = nullptr;
    bool m_searchOpen = false;
    VIconButton *m_searchButton = nullptr;
    VListStates *m_states = nullptr;
    QWidget *m_listPage = nullptr;
    QListView *m_list = nullptr;
    QWidget *m_saveBar = nullptr;
    VText *m_saveCount = nullptr;
    VButton *m_save = nullptr;
    bool m_saving = false;
};
