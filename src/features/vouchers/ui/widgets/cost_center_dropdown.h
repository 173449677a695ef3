#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class ActiveCostCenterList;
class QComboBox;

// The cost centre of one journal line, chosen among the active ones. Hidden while the list
// loads, when it failed and when there is none. A line whose cost centre is no longer active
// shows "---" and keeps its id until the user picks another choice.
class CostCenterDropdown : public QWidget
{
    Q_OBJECT

public:
    // `picked` gets the chosen id, or none for "---".
    CostCenterDropdown(ActiveCostCenterList &list, std::function<void(std::optional<QString>)> picked,
                       QWidget *parent = nullptr);

    void setCostCenterId(const std::optional<QString> &id);
    QComboBox *box() const { return m_box; }

private:
    void refill();
    void showCurrent();

    ActiveCostCenterList &m_list;
    std::function<void(std::optional<QString>)> m_picked;
    std::optional<QString> m_id;
    QComboBox *m_box;
};
