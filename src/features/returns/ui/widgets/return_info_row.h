#pragma once

#include <QString>
#include <QWidget>

class VText;

// One fact of the return detail's header card: the label in a column of fixed width, small and
// faded, and the value beside it filling the rest of the row, both aligned to the top so a long
// note wraps under itself.
class ReturnInfoRow : public QWidget
{
    Q_OBJECT

public:
    static constexpr int labelWidth = 120;

    ReturnInfoRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;

private:
    VText *m_label;
    VText *m_value;
};
