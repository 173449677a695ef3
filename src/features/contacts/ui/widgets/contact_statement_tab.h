#pragma once

#include "core/db/date_time.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class AppScope;
class ContactStatementActiveChips;
class ContactStatementFilterButton;
class ContactStatementList;
class ContactStatementWatch;
class QStackedWidget;
class SavedFilter;
class SavedFiltersController;
class SavedFiltersRepository;
class SavedFiltersStrip;
class VButton;
class VEmptyState;
class VText;

// The statement of one contact on its detail screen: the saved filters, the filter button and
// the active chips over the rows, each row a statement entry card with its running balance. It
// keeps nothing of its own: the rows come from the contact's statement watch, the filter from
// the contact's filter, and both are applied anew whenever either changes.
class ContactStatementTab : public QWidget
{
    Q_OBJECT

public:
    static inline const QString screenKey = QStringLiteral("contact_statement");
    using Clock = std::function<DateTime()>;

    ContactStatementTab(AppScope &scope, QString contactId, QWidget *parent = nullptr);
    ContactStatementTab(AppScope &scope, QString contactId, Clock clock, QWidget *parent = nullptr);
    ~ContactStatementTab() override;

    enum class View { loading, error, empty, rows };
    View view() const { return m_view; }

    SavedFiltersStrip *savedFiltersStrip() const { return m_strip; }
    ContactStatementFilterButton *filterButton() const { return m_filterButton; }
    ContactStatementActiveChips *activeChips() const { return m_chips; }
    ContactStatementList *list() const { return m_list; }
    VText *errorText() const { return m_errorText; }
    VButton *retryButton() const { return m_retry; }
    VEmptyState *emptyState() const { return m_empty; }
    SavedFiltersController &savedFilters() const { return *m_savedFilters; }

    // Opens the filter sheet with the contact's filter and the rows loaded; an applied filter
    // becomes the contact's, and its period (both ends set, else all time) the statement's.
    QCoro::Task<void> openFilter();
    // Asks for a name and saves the current filter as a preset of the screen key.
    QCoro::Task<void> openSaveSheet();
    void applyPreset(const SavedFilter &preset);

private:
    void refresh();

    AppScope &m_scope;
    QString m_contactId;
    Clock m_clock;
    std::shared_ptr<ContactStatementWatch> m_watch;
    std::unique_ptr<SavedFiltersRepository> m_savedFiltersRepository;
    SavedFiltersController *m_savedFilters;
    SavedFiltersStrip *m_strip = nullptr;
    ContactStatementFilterButton *m_filterButton = nullptr;
    ContactStatementActiveChips *m_chips = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_loadingPage = nullptr;
    QWidget *m_errorPage = nullptr;
    QWidget *m_emptyPage = nullptr;
    VText *m_errorText = nullptr;
    VButton *m_retry = nullptr;
    VEmptyState *m_empty = nullptr;
    ContactStatementList *m_list = nullptr;
    View m_view = View::loading;
};
