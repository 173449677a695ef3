#pragma once

#include "features/dashboard/ui/widgets/chart_area_states.h"
#include "features/dashboard/ui/widgets/chart_axes.h"
#include "shared/widgets/v_icons.h"

#include <QEvent>
#include <QGraphicsView>
#include <QMargins>
#include <QVBoxLayout>
#include <QString>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

// What the trend's and the month's drawings share: the chart view inside the area's states, the
// scale from 0 to its maximum with a value text at each quarter, the point under the pointer,
// and the currency symbol, asked for at each paint so a new base currency shows at once. Kept
// in its header alone: only the two drawings' sources include it.
class ChartCore : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds changeDuration{150};
    using SymbolOf = std::function<QString()>;

    void showLoading()
    {
        setHovered(std::nullopt);
        m_states->show(ChartAreaStates::View::loading);
    }
    void showFailed()
    {
        setHovered(std::nullopt);
        clearFigures();
        m_states->show(ChartAreaStates::View::failed);
    }

    ChartAreaStates *states() const { return m_states; }
    // The scale in force: 0 to this.
    double maximumY() const { return m_maxY; }
    // The point (or day) under the pointer, if any.
    std::optional<int> hoveredIndex() const { return m_hovered; }
    // The left texts as they are drawn now.
    std::vector<QString> valueLabels() const
    {
        std::vector<QString> labels;
        const QString symbol = currentSymbol();
        for (double value : ChartAxes::quarters(m_maxY))
            labels.push_back(ChartAxes::valueLabel(symbol, value));
        return labels;
    }

protected:
    // `view` is the drawing's chart view, which the drawing made and keeps on its own.
    ChartCore(SymbolOf symbol, const QString &namePrefix, QGraphicsView *view, VIconData emptyIcon, QWidget *parent)
        : QWidget(parent), m_symbol(std::move(symbol)), m_view(view),
          m_states(new ChartAreaStates(namePrefix, view, emptyIcon, this))
    {
        m_view->setObjectName(namePrefix + QStringLiteral("Canvas"));
        auto *column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_states);
    }

    QString currentSymbol() const { return m_symbol ? m_symbol() : QString(); }
    void setHovered(std::optional<int> index)
    {
        if (m_hovered == index)
            return;
        m_hovered = index;
        m_view->viewport()->update();
    }
    // Forgets the figures shown (after a failed read).
    virtual void clearFigures() = 0;
    virtual void restyle() = 0;
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        if (event->type() == QEvent::PaletteChange)
            restyle();
    }

    SymbolOf m_symbol;
    QGraphicsView *m_view;
    ChartAreaStates *m_states;
    double m_maxY = 1;
    std::optional<int> m_hovered;
};
