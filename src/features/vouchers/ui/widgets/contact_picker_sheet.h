#pragma once

#include "contacts_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class ContactRepository;
class QueryWatch;

// Which contacts a quick voucher's picker lists, and its own texts.
enum class ContactPickerKind { customers, suppliers };

// The searchable list of the customers or the suppliers, in a draggable sheet. It closes with a
// pick (`picked` fires once) or without one; either way `closed` fires.
class ContactPickerSheet : public VPickerFrame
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
    const Contact &contactAt(int row) const { return m_rows.at(std::size_t(row)); }

signals:
    void picked(const Contact &contact);
    void closed();

protected:
    void choose(int row) override;

private:
    void watch();
    void showRows(const std::vector<Contact> &rows);
    void showFailure(const QString &error);

    ContactRepository &m_contacts;
    ContactPickerKind m_kind;
    QString m_search;
    QString m_emptyText;
    std::vector<Contact> m_rows;
    std::unique_ptr<QueryWatch> m_watch;
};
