#pragma once

#include "shared/widgets/v_card.h"

class AppScope;
class QLineEdit;
class VIconButton;

// The settings' "Stock Settings" card: the low-stock threshold with a minus button (never below
// 1), a field that saves a whole number above 0 when submitted or left, and a plus button. The
// field shows the threshold again after every change of it, so an unsaved entry is replaced.
class LowStockThresholdCard : public VCard
{
    Q_OBJECT

public:
    explicit LowStockThresholdCard(AppScope &scope, QWidget *parent = nullptr);

    QLineEdit *field() const { return m_field; }
    VIconButton *minusButton() const { return m_minus; }
    VIconButton *plusButton() const { return m_plus; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void persistField();

    AppScope &m_scope;
    QLineEdit *m_field = nullptr;
    VIconButton *m_minus = nullptr;
    VIconButton *m_plus = nullptr;
};
