#pragma once

#include "accounts_table.h"
#include "shared/widgets/v_picker_frame.h"

#include <QCoroTask>

#include <optional>
#include <vector>

class AppScope;
class QStandardItemModel;

// The cash and bank accounts a supplier is paid from, in a sheet of their own: each with a
// wallet (cash) or bank glyph, its name and its code.
class PaymentAccountPicker : public VPickerFrame
{
    Q_OBJECT

public:
    // Reads the active accounts once; completes with the chosen one, or none when the sheet was
    // closed without a choice or `context` went meanwhile.
    static QCoro::Task<std::optional<Account>> pick(QWidget *context, AppScope &scope);

    // The accounts one pays from: not parents, and under the cash ("111…") or bank ("112…")
    // codes, or holding the "main_cash" or "bank" role; in the order given.
    static std::vector<Account> payingAccounts(const std::vector<Account> &accounts);

    explicit PaymentAccountPicker(std::vector<Account> accounts, QWidget *parent = nullptr);

    const Account &accountAt(int row) const { return m_accounts.at(std::size_t(row)); }
    const std::optional<Account> &chosen() const { return m_chosen; }

protected:
    void choose(int row) override;

private:
    std::vector<Account> m_accounts;
    QStandardItemModel *m_rows;
    std::optional<Account> m_chosen;
};
