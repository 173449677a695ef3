#pragma once

#include "features/pos/providers/product_available_units.h"

#include <QAbstractButton>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class VSheet;

// What choosing a unit hands on: the unit's id, its name and its factor.
using CartUnitChoice = std::function<void(const QString &unitId, const QString &unitName, double factor)>;

// The chip under a cart line naming its sale unit ("Base Unit" until one is chosen); a tap opens
// the unit sheet.
class CartUnitChip : public QAbstractButton
{
    Q_OBJECT

public:
    CartUnitChip(std::optional<QString> unitName, std::vector<UnitOption> options, CartUnitChoice onChoose,
                 QWidget *parent = nullptr);

    QString label() const;
    // Opens the unit sheet over the window.
    VSheet *showUnitPicker();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<QString> m_unitName;
    std::vector<UnitOption> m_options;
    CartUnitChoice m_onChoose;
};

// The sheet listing the units a line can be sold in, the line's own marked. A tap chooses a unit
// and closes the sheet.
class CartUnitSheet : public QWidget
{
    Q_OBJECT

public:
    CartUnitSheet(std::optional<QString> unitName, std::vector<UnitOption> options, CartUnitChoice onChoose,
                  QWidget *parent = nullptr);

    // The line's unit is matched by name; a line without one is in the base unit (factor 1).
    static bool isCurrent(const UnitOption &option, const std::optional<QString> &unitName);
    // "Base Unit" for the base unit, else the factor tag.
    static QString tag(const UnitOption &option, const QWidget *context);

    int rowCount() const { return int(m_rows.size()); }
    QAbstractButton *row(int index) const { return m_rows.at(index); }

private:
    class Row;
    QList<QAbstractButton *> m_rows;
};
