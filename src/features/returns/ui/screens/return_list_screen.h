#pragma once

#include "features/returns/data/return_kind.h"

#include <QWidget>

class AppScope;

// The sales returns or the purchase returns, filtered by status, each as a card that opens the
// return; the add button opens the form of the kind.
class ReturnListScreen : public QWidget
{
    Q_OBJECT

public:
    ReturnListScreen(AppScope &scope, ReturnKind kind, QWidget *parent = nullptr);
    ~ReturnListScreen() override;

    ReturnKind kind() const { return m_kind; }

private:
    AppScope &m_scope;
    ReturnKind m_kind;
};
