#pragma once

#include "features/returns/data/return_kind.h"

#include <QObject>
#include <QString>

#include <optional>

class AppScope;

// The status each return list shows (a scope service, so it outlives the list screens): none
// means every status, else "draft", "approved" or "reversed".
class ReturnListState : public QObject
{
    Q_OBJECT

public:
    explicit ReturnListState(AppScope &scope);

    const std::optional<QString> &statusFilter(ReturnKind kind) const;
    void setStatusFilter(ReturnKind kind, std::optional<QString> status);

signals:
    void statusFilterChanged(ReturnKind kind);

private:
    std::optional<QString> m_sales;
    std::optional<QString> m_purchase;
};
