#pragma once

#include "units_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class UnitRepository;
class VButton;
class VTextController;
class VTextField;

// Adds a unit, or edits the one given: its name, Arabic name and short name. Save writes and
// closes the sheet; a failed write is told over it and the input stays for another try.
class UnitSheet : public QWidget
{
    Q_OBJECT

public:
    UnitSheet(UnitRepository &repository, std::optional<Unit> unit, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`, the name field focused.
    static UnitSheet *open(QWidget *context, UnitRepository &repository, std::optional<Unit> unit = std::nullopt);

    bool isEditing() const { return m_unit.has_value(); }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *shortNameField() const { return m_shortName; }
    VButton *saveButton() const { return m_save; }

    // Validates, then writes; done once the write has ended either way.
    QCoro::Task<void> save();

private:
    UnitRepository &m_repository;
    std::optional<Unit> m_unit;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_shortNameCtrl;
    VTextField *m_name;
    VTextField *m_nameAr;
    VTextField *m_shortName;
    VButton *m_save;
    bool m_saving = false;
};
