#pragma once

#include <QFrame>

class QVBoxLayout;

// The rounded, bordered card on the surface colour that holds a sheet's section rows.
class FilterGroupedCard : public QFrame
{
    Q_OBJECT
public:
    explicit FilterGroupedCard(const QList<QWidget *> &children = {}, QWidget *parent = nullptr);

    void addRow(QWidget *row);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QVBoxLayout *m_layout;
};
