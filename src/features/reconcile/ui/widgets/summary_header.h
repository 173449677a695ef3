#pragma once

#include "features/reconcile/data/divergence_model.h"

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

class ReconcileNote;
class ScoreRing;
class VText;

// The head of the list: the match percentage with its ring and counts on a panel tinted by its
// colour, the note that nothing local is deleted automatically, the note of a partial fetch, and
// three tiles: the local rows, the server rows and the differences safe to fix.
class SummaryHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SummaryHeader(const DivergenceSummary &summary, QWidget *parent = nullptr);

    ScoreRing *ring() const { return m_ring; }
    VText *percentageText() const { return m_percentage; }
    VText *countsText() const { return m_counts; }
    ReconcileNote *partialNote() const { return m_partial; }
    QColor color() const { return m_color; }

private:
    QWidget *buildScorePanel(const DivergenceSummary &summary);
    QWidget *buildTile(const QString &name, VIconData icon, qint64 value, const QString &label, bool highlighted);

    QColor m_color;
    QWidget *m_panel = nullptr;
    ScoreRing *m_ring = nullptr;
    VText *m_percentage = nullptr;
    VText *m_counts = nullptr;
    ReconcileNote *m_partial = nullptr;
};
