#pragma once

#include "contacts_table.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>
#include <optional>

class ContactRepository;
class QLabel;
class QLineEdit;
class QListView;
class QueryWatch;
class QStackedWidget;

// Which contacts a quick voucher's picker lists, and its own texts.
enum class ContactPickerKind { customers, suppliers };

// The searchable list of the customers or the suppliers, in a draggable sheet. It closes with a
// pick (`picked` fires once) or without one; either way `closed` fires.
class ContactPickerSheet : public QWidget
{
    Q_OBJECT

public:
    static ContactPickerSheet *open(QWidget *context, ContactRepository &contacts, ContactPickerKind kind);
    // Opens the sheet and completes with the picked contact, or none when it closed otherwise.
    static QCoro::Task<std::optional<Contact>> pick(QWidget *context, ContactRepository &contacts,
                                                    ContactPickerKind kind);

    ContactPickerSheet(ContactRepository &contacts, ContactPickerKind kind, QWidget *parent = nullptr);
    ~ContactPickerSheet() override;

    ContactPickerKind kind() const { return m_kind; }
    QString searchText() const { return m_search; }
    QLineEdit *searchField() const { return m_searchField; }
    QListView *list() const { return m_list; }
    // The text shown in place of an empty list.
    QLabel *emptyLabel() const { return m_empty; }
    // True until the first list for the current search has arrived.
    bool isLoading() const { return m_loading; }
    int rowCount() const;
    const Contact &contactAt(int row) const;
    // Picks the contact listed at `row`, as a tap on it does, and closes the sheet.
    void pickRow(int row);

signals:
    void picked(const Contact &contact);
    void closed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    class Model;
    void watch();
    void showRows(const std::vector<Contact> &rows);
    void showFailure(const QString &error);

    ContactRepository &m_contacts;
    ContactPickerKind m_kind;
    QString m_search;
    bool m_loading = true;
    bool m_picked = false;
    QLineEdit *m_searchField;
    QStackedWidget *m_pages;
    QWidget *m_spinner;
    QListView *m_list;
    QLabel *m_empty;
    QString m_emptyText;
    Model *m_model;
    std::unique_ptr<QueryWatch> m_watch;
};
