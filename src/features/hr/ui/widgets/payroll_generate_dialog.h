#pragma once

#include "shared/widgets/v_modal_overlay.h"

#include <QDate>

#include <functional>

class QComboBox;
class VButton;

// Asks for the month and year of a payroll to generate: the month by its Arabic name, the year
// from two years before this one to two after. Only Generate runs `generate`; Cancel or a
// dismissal does nothing.
class PayrollGenerateDialog : public VModalOverlay
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 440;
    using Generate = std::function<void(int month, int year)>;

    static PayrollGenerateDialog *open(QWidget *context, QDate today, Generate generate);

    QComboBox *monthBox() const { return m_month; }
    QComboBox *yearBox() const { return m_year; }
    VButton *generateButton() const { return m_generate; }
    VButton *cancelButton() const { return m_cancel; }

    void dismiss() override;

private:
    PayrollGenerateDialog(QWidget *window, QWidget *context, QDate today, Generate generate);

    Generate m_onGenerate;
    QComboBox *m_month = nullptr;
    QComboBox *m_year = nullptr;
    VButton *m_generate = nullptr;
    VButton *m_cancel = nullptr;
    bool m_closed = false;
};
