#pragma once

#include <QWidget>

class VText;

// A label at the start and its value at the end of one line.
class DetailRow : public QWidget
{
    Q_OBJECT

public:
    DetailRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    QString label() const;
    QString value() const;
    void setValue(const QString &value);

private:
    VText *m_label;
    VText *m_value;
};
