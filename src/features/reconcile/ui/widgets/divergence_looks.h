#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QColor>
#include <QString>

class ReconcileWords;

// The words and colours of a difference, the same on the chips, the cards and the sheet.
struct DivergenceLooks
{
    static QString categoryLabel(DivergenceCategory category, const ReconcileWords &words);
    static QColor categoryColor(DivergenceCategory category);
    static QString causeLabel(DivergenceCause cause, const ReconcileWords &words);
    static QString fixLabel(DivergenceFixAction fix, const ReconcileWords &words);
    static QString severityLabel(DivergenceSeverity severity, const ReconcileWords &words);
    static QColor severityColor(DivergenceSeverity severity);

    // The share of compared records that match, 0 to 100; 100 when nothing was compared.
    static double matchPercentage(const DivergenceSummary &summary);
    // Green from 99.5, light green from 95, amber from 85, red below.
    static QColor percentageColor(double percentage);
};
