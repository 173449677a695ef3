#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;
class QWidget;
class ReconcileWords;

// One difference painted as a card: a strip in the colour of its fix's risk along the leading
// edge; the kind's badge, the record's singular name and a chevron; the title; the subtitle
// when there is one; the cause, and at its end the quick-fix pill when the card offers one.
// Painted, not built of widgets, so a list of a hundred thousand differences draws only the
// cards in view.
class DivergenceCard
{
public:
    struct Look
    {
        bool rtl = false;
        QColor surface;
        QColor border;
        QColor text;
        QColor text2;
        QColor primary;
        QColor onPrimary;
        static Look of(const QWidget *widget);
    };

    static constexpr qreal padding = 14;
    static constexpr qreal stripWidth = 4;
    static constexpr qreal radius = 12;

    // The card's height with or without a subtitle line.
    static qreal height(bool withSubtitle);
    // Where the quick-fix pill sits in a card drawn at `card`.
    static QRectF quickFixRect(const QRectF &card, const ReconcileWords &words, bool rtl);

    static void paint(QPainter &painter, const QRectF &card, const Divergence &divergence, bool withQuickFix,
                      bool hovered, const ReconcileWords &words, const Look &look);
};
