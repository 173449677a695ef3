#pragma once

#include "units_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <vector>

class QComboBox;
class UnitConversionRepository;
class VButton;
class VText;
class VTextController;
class VTextField;

// Adds a conversion: a from-unit and a to-unit chosen from the units given (as they were when
// it opened) and the factor. Save writes and closes the sheet with "Unit conversion saved"; a
// failed write is told over it and the input stays.
class ConversionSheet : public QWidget
{
    Q_OBJECT

public:
    ConversionSheet(UnitConversionRepository &repository, std::vector<Unit> units, QWidget *parent = nullptr);

    // Opens the sheet over the window of `context` when there are at least two units to choose
    // from; otherwise tells "No units found" and opens nothing (null).
    static ConversionSheet *open(QWidget *context, UnitConversionRepository &repository, std::vector<Unit> units);

    // A unit as the drop-downs name it: its own Arabic name in a right-to-left interface, when
    // it has one, else its name.
    static QString choiceLabel(const Unit &unit, bool rightToLeft);

    QComboBox *fromBox() const { return m_from; }
    QComboBox *toBox() const { return m_to; }
    VText *fromError() const { return m_fromError; }
    VText *toError() const { return m_toError; }
    VTextField *factorField() const { return m_factor; }
    VButton *saveButton() const { return m_save; }

    // Validates, then writes; done once the write has ended either way.
    QCoro::Task<void> save();

    QSize sizeHint() const override;

private:
    QComboBox *unitBox(const QString &objectName, bool rightToLeft);
    VText *errorText(const QString &objectName);
    bool validateUnits();

    UnitConversionRepository &m_repository;
    std::vector<Unit> m_units;
    QWidget *m_context = nullptr;
    QWidget *m_form = nullptr;
    QComboBox *m_from = nullptr;
    QComboBox *m_to = nullptr;
    VText *m_fromError = nullptr;
    VText *m_toError = nullptr;
    VTextController *m_factorCtrl;
    VTextField *m_factor = nullptr;
    VButton *m_save = nullptr;
    bool m_saving = false;
};
