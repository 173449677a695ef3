#pragma once

#include <QColor>
#include <QStringList>
#include <QWidget>

#include <optional>

class VText;

// One line of an activity table: equal columns like its header, the last cell heavier and in the
// row's colour when it has one.
class TableRow : public QWidget
{
    Q_OBJECT

public:
    TableRow(const QStringList &cells, std::optional<QColor> color = std::nullopt, QWidget *parent = nullptr);

    QStringList cells() const;
    std::optional<QColor> color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QColor> m_color;
    QList<VText *> m_cells;
};
