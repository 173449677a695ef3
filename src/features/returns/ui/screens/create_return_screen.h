#pragma once

#include "features/returns/data/return_kind.h"

#include <QString>
#include <QWidget>

#include <optional>

class AppScope;

// The form that records a return of either kind: by hand, or loaded from the order (sales) or
// purchase invoice (purchase) it is made from; saved as a draft or approved at once.
class CreateReturnScreen : public QWidget
{
    Q_OBJECT

public:
    CreateReturnScreen(AppScope &scope, ReturnKind kind, std::optional<QString> sourceId, QWidget *parent = nullptr);
    ~CreateReturnScreen() override;

    ReturnKind kind() const { return m_kind; }
    const std::optional<QString> &sourceId() const { return m_sourceId; }

private:
    AppScope &m_scope;
    ReturnKind m_kind;
    std::optional<QString> m_sourceId;
};
