#pragma once

#include "features/products/ui/widgets/outlined_card.h"
#include <QColor>

#include <optional>

class VText;

// One figure of the product detail: a small label, the value large in its colour, and under it
// the second value when there is one, else the caption when it is not empty (never both).
class MetricCard : public OutlinedCard
{
    Q_OBJECT

public:
    MetricCard(const QString &label, const QString &value, const QString &caption, const QColor &color,
               const std::optional<QString> &secondValue = std::nullopt, QWidget *parent = nullptr);

    QString value() const;
    // The line under the value; empty when none is shown.
    QString footnote() const;
    QColor color() const { return m_color; }

private:
    QColor m_color;
    VText *m_value;
    VText *m_footnote = nullptr;
};
