#pragma once

#include <QString>
#include <QWidget>

class VMonoText;
class VText;

// The highlighted card under a return's lines: "Return Total" at the start and the total at the
// end, bold in the primary colour, on a tint of it.
class ReturnTotalCard : public QWidget
{
    Q_OBJECT

public:
    ReturnTotalCard(const QString &label, const QString &amount, QWidget *parent = nullptr);

    QString label() const;
    QString amount() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    VText *m_label;
    VMonoText *m_amount;
};
