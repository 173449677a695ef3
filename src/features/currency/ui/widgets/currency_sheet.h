#pragma once

#include "features/currency/data/currency_repository.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class VButton;
class VTextController;
class VTextField;

// Adds a currency, or edits the one given: code (only when adding), names, symbol, rate (not the
// base's) and decimal places. Save checks every field first; a field left as it was filled keeps
// the stored value, and a rate is recorded only when it differs. A failed add is told over the
// sheet, which stays open with what was typed.
class CurrencySheet : public QWidget
{
    Q_OBJECT

public:
    CurrencySheet(CurrencyRepository &repository, std::optional<CurrencyItem> currency, QWidget *parent = nullptr);

    static CurrencySheet *open(QWidget *context, CurrencyRepository &repository,
                               std::optional<CurrencyItem> currency = std::nullopt);

    bool isEditing() const { return m_currency.has_value(); }
    VTextField *codeField() const { return m_code; }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *symbolField() const { return m_symbol; }
    VTextField *rateField() const { return m_rate; }
    VTextField *decimalsField() const { return m_decimals; }
    VButton *saveButton() const { return m_save; }

    // Checks, then writes; done once the write has ended either way.
    QCoro::Task<void> save();

private:
    VTextField *field(const QString &label, VTextController *controller, const QString &objectName);

    CurrencyRepository &m_repository;
    std::optional<CurrencyItem> m_currency;
    QString m_ratePrefill;
    VTextController *m_codeCtrl;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_symbolCtrl;
    VTextController *m_rateCtrl;
    VTextController *m_decimalsCtrl;
    VTextField *m_code = nullptr;
    VTextField *m_name = nullptr;
    VTextField *m_nameAr = nullptr;
    VTextField *m_symbol = nullptr;
    VTextField *m_rate = nullptr;
    VTextField *m_decimals = nullptr;
    VButton *m_save = nullptr;
    bool m_saving = false;
};
