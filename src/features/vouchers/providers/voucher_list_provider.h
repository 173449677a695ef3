#pragma once

#include "vouchers_table.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class AppScope;
class QueryWatch;

// The vouchers the list shows, newest first, as VoucherListFilters narrow them: still loading,
// failed with a text, or the rows. It follows the filters and the table while it lives; the
// screen that shows it owns it.
class VoucherListProvider : public QObject
{
    Q_OBJECT

public:
    struct State
    {
        bool loading = true;
        std::optional<QString> error;
        std::vector<Voucher> vouchers;
    };

    explicit VoucherListProvider(AppScope &scope, QObject *parent = nullptr);
    ~VoucherListProvider() override;

    const State &state() const { return m_state; }

signals:
    void changed();

private:
    void rewatch();

    AppScope &m_scope;
    State m_state;
    std::unique_ptr<QueryWatch> m_watch;
};
