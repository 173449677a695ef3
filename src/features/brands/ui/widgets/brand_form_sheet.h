#pragma once

#include "brands_table.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

class BrandRepository;
class VButton;
class VTextController;
class VTextField;
class VText;

// The sheet that adds a brand, or edits the one it is given: its name (required) and its Arabic
// name. Save writes through the repository and closes the sheet once the write has committed;
// a failed write is told over the sheet, which stays open with what was typed.
class BrandFormSheet : public QWidget
{
    Q_OBJECT

public:
    BrandFormSheet(BrandRepository &repository, std::optional<Brand> brand, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`, the name field focused.
    static BrandFormSheet *open(QWidget *context, BrandRepository &repository, std::optional<Brand> brand = {});

    bool isEditing() const { return m_brand.has_value(); }
    bool isSaving() const { return m_saving; }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VButton *saveButton() const { return m_save; }

    // Validates and writes; a press while a write runs is ignored, so one sheet never makes two
    // brands.
    QCoro::Task<void> save();

private:
    void setSaving(bool saving);

    BrandRepository &m_repository;
    std::optional<Brand> m_brand;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VText *m_title;
    VTextField *m_name;
    VTextField *m_nameAr;
    VButton *m_save;
    bool m_saving = false;
};
