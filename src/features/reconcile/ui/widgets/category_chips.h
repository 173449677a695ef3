#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QAbstractButton>
#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

// One chip of the kinds of difference: its label and count in its accent colour, filled with
// the colour and white text when selected, a light tint with a border otherwise.
class CategoryChip : public QAbstractButton
{
    Q_OBJECT

public:
    CategoryChip(const QString &label, qint64 count, const QColor &accent, bool selected, QWidget *parent = nullptr);

    QString label() const { return m_label; }
    qint64 count() const { return m_count; }
    bool isSelected() const { return m_selected; }
    QColor accent() const { return m_accent; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_label;
    qint64 m_count;
    QColor m_accent;
    bool m_selected;
};

// The row of kinds that have differences: "All" with their sum first, then each kind with a
// count above 0 in the summary's order. Nothing at all when no kind has one.
class CategoryChips : public QWidget
{
    Q_OBJECT

public:
    CategoryChips(const DivergenceSummary &summary, const std::optional<DivergenceCategory> &selected,
                  std::function<void(std::optional<DivergenceCategory>)> onSelect, QWidget *parent = nullptr);

    QList<CategoryChip *> chips() const;
};
