#pragma once

#include "features/returns/data/return_kind.h"

#include <QString>
#include <QWidget>

class AppScope;

// One return with its lines and total, and the one action its status allows: approve a draft,
// reverse an approved return.
class ReturnDetailScreen : public QWidget
{
    Q_OBJECT

public:
    ReturnDetailScreen(AppScope &scope, ReturnKind kind, QString returnId, QWidget *parent = nullptr);
    ~ReturnDetailScreen() override;

    ReturnKind kind() const { return m_kind; }
    const QString &returnId() const { return m_id; }

private:
    AppScope &m_scope;
    ReturnKind m_kind;
    QString m_id;
};
