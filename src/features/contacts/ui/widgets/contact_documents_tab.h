#pragma once

#include "shared/widgets/v_icons.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class AppScope;
class ContactDocumentListModel;
class ContactProductFilterBar;
class QListView;
class QStackedWidget;
class VEmptyState;
class VErrorState;

struct ContactDocumentItem;

// What a contact's orders and purchases tabs share: the product filter bar over a list of
// document cards, a spinner while the first reading runs, an empty state when nothing is left,
// and (for the tabs that show one) an error with Retry. A tap on a card opens its document.
class ContactDocumentsTab : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, empty, list };

    View view() const { return m_view; }
    const QString &contactId() const { return m_contactId; }
    ContactProductFilterBar *filterBar() const { return m_filterBar; }
    QListView *list() const { return m_list; }
    const ContactDocumentListModel &model() const { return *m_model; }
    VErrorState *errorState() const { return m_error; }
    VEmptyState *emptyState() const { return m_empty; }
    // The products the contact's documents are narrowed to now; empty for none.
    QStringList productIds() const;

    // Opens the document at the row, as a tap on its card does.
    void openRow(int row);

protected:
    ContactDocumentsTab(AppScope &scope, QString contactId, const QString &emptyTitle, VIconData emptyIcon,
                        QWidget *parent);

    // The chosen products changed: the tab reads what it narrows by.
    virtual void productsChanged() = 0;
    // Shows the rows as they stand.
    virtual void present() = 0;

    // Keeps the ids a reading of the chosen products gives, then shows the rows again; a later
    // reading overtakes it. A set that cannot be read narrows nothing.
    template <class Ids> QCoro::Task<void> readNarrowing(QCoro::Task<std::optional<Ids>> reading, std::optional<Ids> &into)
    {
        QPointer<ContactDocumentsTab> self(this);
        const quint64 read = ++m_narrowingReads;
        std::optional<Ids> ids;
        try {
            ids = co_await reading;
        } catch (...) {
            ids.reset();
        }
        if (!self || read != m_narrowingReads)
            co_return;
        into = std::move(ids);
        present();
    }

    void showLoading();
    void showError(const QString &message, std::function<void()> retry);
    // The cards, or the empty state when there are none.
    void showItems(std::vector<ContactDocumentItem> items);
    QString localized(const QString &english, const QString &arabic) const;

    AppScope &m_scope;

private:
    QString m_contactId;
    View m_view = View::loading;
    ContactProductFilterBar *m_filterBar;
    QStackedWidget *m_pages;
    QWidget *m_loading;
    VErrorState *m_error;
    VEmptyState *m_empty;
    QListView *m_list;
    ContactDocumentListModel *m_model;
    quint64 m_narrowingReads = 0;
};
