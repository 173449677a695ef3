#pragma once

#include <QStringList>
#include <QWidget>

// The column titles of an activity table on a light band: equal columns, the first at the start
// and the others at the end.
class TableHeader : public QWidget
{
    Q_OBJECT

public:
    explicit TableHeader(const QStringList &titles, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
