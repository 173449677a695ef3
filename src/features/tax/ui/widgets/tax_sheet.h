#pragma once

#include "features/tax/data/tax_repository.h"

#include <QWidget>

#include <optional>

class QCheckBox;
class TaxRepository;
class VButton;
class VSegmentedControl;
class VTextController;
class VTextField;

// Adds a tax configuration, or edits the one given: names, rate, type, description and the
// default flag. Save checks first; a rate left as it was filled keeps the stored rate.
class TaxSheet : public QWidget
{
    Q_OBJECT

public:
    TaxSheet(TaxRepository &repository, std::optional<TaxConfig> tax, QWidget *parent = nullptr);

    static TaxSheet *open(QWidget *context, TaxRepository &repository, std::optional<TaxConfig> tax = std::nullopt);

    bool isEditing() const { return m_tax.has_value(); }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *rateField() const { return m_rate; }
    VTextField *descriptionField() const { return m_description; }
    VSegmentedControl *typeControl() const { return m_type; }
    QCheckBox *defaultSwitch() const { return m_default; }
    VButton *saveButton() const { return m_save; }

    // Checks, then saves and closes; false when a check failed.
    bool save();

private:
    TaxRepository &m_repository;
    std::optional<TaxConfig> m_tax;
    QString m_ratePrefill;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_rateCtrl;
    VTextController *m_descriptionCtrl;
    VTextField *m_name = nullptr;
    VTextField *m_nameAr = nullptr;
    VTextField *m_rate = nullptr;
    VTextField *m_description = nullptr;
    VSegmentedControl *m_type = nullptr;
    QCheckBox *m_default = nullptr;
    VButton *m_save = nullptr;
};
