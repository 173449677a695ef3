#pragma once

#include "contacts_table.h"
#include "features/contacts/data/contact_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class QCheckBox;
class QVBoxLayout;
class VButton;
class VText;
class VTextController;
class VTextField;

// The one form of a contact: a new one without an id, the stored one with its local id. While the
// contact is read the fields stay empty and Save waits; an id no contact has leaves the form
// empty, and saving it makes a new contact. Every save invalidates the kept contact of the id,
// so its detail shows what was saved.
class AddEditContactScreen : public QWidget
{
    Q_OBJECT

public:
    AddEditContactScreen(AppScope &scope, std::optional<QString> contactId, QWidget *parent = nullptr);

    bool isEditing() const { return m_id.has_value(); }
    bool isSaving() const { return m_saving; }
    bool isLoading() const { return m_loading; }
    const std::optional<Contact> &loadedContact() const { return m_loaded; }

    // The values as the register takes them; none while a field fails its check (its message
    // shows under it).
    std::optional<ContactFields> validatedFields();
    QCoro::Task<void> save();

    VText *title() const { return m_title; }
    VTextField *nameField() const { return m_name; }
    VTextField *phoneField() const { return m_phone; }
    VTextField *emailField() const { return m_email; }
    VTextField *addressField() const { return m_address; }
    VTextField *taxNumberField() const { return m_taxNumber; }
    VTextField *balanceField() const { return m_balance; }
    QCheckBox *customerBox() const { return m_customer; }
    QCheckBox *supplierBox() const { return m_supplier; }
    QCheckBox *employeeBox() const { return m_employee; }
    VButton *barSaveButton() const { return m_barSave; }
    VButton *saveButton() const { return m_save; }

    // The fields keep to this width on a wide window, centred.
    static constexpr int maxFormWidth = 720;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QCoro::Task<void> load();
    void fill(const Contact &contact);
    void setSaving(bool saving);
    void refreshButtons();
    QString tr(const QString &english, const QString &arabic) const;

    AppScope &m_scope;
    std::optional<QString> m_id;
    std::optional<Contact> m_loaded;
    bool m_saving = false;
    bool m_loading = false;
    VTextController *m_nameCtrl;
    VTextController *m_phoneCtrl;
    VTextController *m_emailCtrl;
    VTextController *m_addressCtrl;
    VTextController *m_taxNumberCtrl;
    VTextController *m_balanceCtrl;
    VText *m_title = nullptr;
    VButton *m_barSave = nullptr;
    QVBoxLayout *m_formColumn = nullptr;
    VTextField *m_name = nullptr;
    VTextField *m_phone = nullptr;
    VTextField *m_email = nullptr;
    VTextField *m_address = nullptr;
    VTextField *m_taxNumber = nullptr;
    VTextField *m_balance = nullptr;
    QCheckBox *m_customer = nullptr;
    QCheckBox *m_supplier = nullptr;
    QCheckBox *m_employee = nullptr;
    VButton *m_save = nullptr;
};
