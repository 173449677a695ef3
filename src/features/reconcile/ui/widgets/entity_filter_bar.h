#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QWidget>

#include <functional>
#include <optional>

class VChip;

// The row of records that have differences, most differences first (ties keep the summary's
// order): "All records", then each record's plural name with its count. Nothing at all when no
// record has a difference.
class EntityFilterBar : public QWidget
{
    Q_OBJECT

public:
    EntityFilterBar(const DivergenceSummary &summary, const std::optional<QString> &selected,
                    std::function<void(std::optional<QString>)> onSelect, QWidget *parent = nullptr);

    // The chips in the order shown, "All records" first.
    const QList<VChip *> &chips() const { return m_chips; }

private:
    QList<VChip *> m_chips;
};
