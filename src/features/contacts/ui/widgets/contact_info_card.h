#pragma once

#include "contacts_table.h"
#include "shared/widgets/v_card.h"

#include <QString>

class QVBoxLayout;

// "Contact Info": the avatar with the name's first letter, the name, the role badges (customer,
// supplier, employee) and a row for each of phone, e-mail, address and tax number that is set.
class ContactInfoCard : public VCard
{
    Q_OBJECT

public:
    explicit ContactInfoCard(const Contact &contact, QWidget *parent = nullptr);

    // The name's first character in upper case; "?" for an empty name.
    static QString avatarLetter(const QString &name);

    void setContact(const Contact &contact);
    const Contact &contact() const { return m_contact; }

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();

    Contact m_contact;
};
