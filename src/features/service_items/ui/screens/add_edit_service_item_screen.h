#pragma once

#include "features/service_items/data/service_item_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppScope;
class QStackedWidget;
class QVBoxLayout;
class VButton;
class VEmptyState;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// The form of a service item: a new one without an id, the stored one with its local id. While
// the item is read only a skeleton shows; an id without a service item shows "No data
// available" and offers no Save, so the form never makes a record in its place.
class AddEditServiceItemScreen : public QWidget
{
    Q_OBJECT

public:
    enum class State { loading, missing, ready };

    AddEditServiceItemScreen(AppScope &scope, std::optional<QString> id, QWidget *parent = nullptr);

    bool isEditing() const { return m_id.has_value(); }
    State state() const { return m_state; }
    bool isSaving() const { return m_saving; }

    // The typed values as the repository takes them; none while a field fails its check (its
    // message shows under it).
    std::optional<ServiceItemFields> validatedFields();

    QCoro::Task<void> save();
    QCoro::Task<void> confirmDelete();

    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *codeField() const { return m_code; }
    VTextField *priceField() const { return m_price; }
    VTextField *taxField() const { return m_tax; }
    VTextField *discountField() const { return m_discount; }
    VTextField *descriptionField() const { return m_description; }
    VButton *saveButton() const { return m_save; }
    VIconButton *deleteButton() const { return m_delete; }
    VEmptyState *missingState() const { return m_missing; }

    // The fields keep to this width on a wide window, centred.
    static constexpr int maxFormWidth = 720;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *buildForm();
    QCoro::Task<void> load();
    void fill(const Product &item);
    void setState(State state);
    void setSaving(bool saving);
    void leave();
    void reportFailure(const std::exception &error);

    ServiceItemRepository &m_repository;
    std::optional<QString> m_id;
    State m_state;
    bool m_saving = false;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_codeCtrl;
    VTextController *m_priceCtrl;
    VTextController *m_taxCtrl;
    VTextController *m_discountCtrl;
    VTextController *m_descriptionCtrl;
    VText *m_title = nullptr;
    VIconButton *m_delete = nullptr;
    QStackedWidget *m_pages = nullptr;
    QWidget *m_loading = nullptr;
    VEmptyState *m_missing = nullptr;
    QWidget *m_form = nullptr;
    QVBoxLayout *m_formColumn = nullptr;
    VTextField *m_name = nullptr;
    VTextField *m_nameAr = nullptr;
    VTextField *m_code = nullptr;
    VTextField *m_price = nullptr;
    VTextField *m_tax = nullptr;
    VTextField *m_discount = nullptr;
    VTextField *m_description = nullptr;
    VButton *m_save = nullptr;
};
