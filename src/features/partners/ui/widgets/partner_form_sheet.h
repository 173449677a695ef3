#pragma once

#include "features/partners/data/partner_model.h"

#include <QWidget>

#include <memory>
#include <optional>

class PartnerRepository;
class VButton;
class VDateField;
class VTextController;
class VTextField;
class VText;

// The sheet that adds a partner, or edits the one it is given. A figure left as the sheet
// showed it keeps the stored value, so saving an edit untouched changes nothing; an emptied
// optional text keeps the stored one.
class PartnerFormSheet : public QWidget
{
    Q_OBJECT

public:
    PartnerFormSheet(std::shared_ptr<PartnerRepository> repository, std::optional<PartnerModel> partner, QWidget *parent = nullptr);

    static PartnerFormSheet *open(QWidget *context, std::shared_ptr<PartnerRepository> repository,
                                  std::optional<PartnerModel> partner = {});

    bool isEditing() const { return m_partner.has_value(); }
    VText *title() const { return m_title; }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *amountField() const { return m_amount; }
    VTextField *percentageField() const { return m_percentage; }
    VDateField *dateField() const { return m_date; }
    VTextField *phoneField() const { return m_phone; }
    VTextField *emailField() const { return m_email; }
    VTextField *notesField() const { return m_notes; }
    VButton *saveButton() const { return m_save; }

    // Validates, writes and closes; on an error the messages show under the fields.
    bool save();

private:

    std::shared_ptr<PartnerRepository> m_repository;
    std::optional<PartnerModel> m_partner;
    QString m_amountShown, m_percentageShown;
    VText *m_title;
    VTextField *m_name;
    VTextField *m_nameAr;
    VTextField *m_amount;
    VTextField *m_percentage;
    VDateField *m_date;
    VTextField *m_phone;
    VTextField *m_email;
    VTextField *m_notes;
    VButton *m_save;
};
