#pragma once

#include <QLabel>

// The small, bold, letter-spaced caption above a lookup list inside a section.
class FilterSectionLabel : public QLabel
{
    Q_OBJECT
public:
    explicit FilterSectionLabel(const QString &text, QWidget *parent = nullptr);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString m_full;
};
