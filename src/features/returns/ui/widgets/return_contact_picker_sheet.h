#pragma once

#include "contacts_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

// The customers or suppliers a return can be made out to, as the form read them (by name), each
// with its phone under it when it has one. No search: the list is short enough to scan, and an
// empty one shows only the text the form gives.
class ReturnContactPickerSheet : public VPickerFrame
{
    Q_OBJECT

public:
    static QCoro::Task<std::optional<Contact>> pick(QWidget *context, std::vector<Contact> contacts,
                                                    const QString &title, const QString &emptyText);

    ReturnContactPickerSheet(std::vector<Contact> contacts, const QString &title, const QString &emptyText,
                             QWidget *parent = nullptr);

    const Contact &contactAt(int row) const { return m_contacts.at(std::size_t(row)); }
    const std::optional<Contact> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    std::vector<Contact> m_contacts;
    std::optional<Contact> m_chosen;
};
