#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

#include <optional>

class VText;

// A tinted note with an icon: an optional bold heading over a small text, both in the note's
// colour, on a light tint of it with a border of it (the data protection note, the partial
// fetch, the manual-only warning, the count left for a manual review).
class ReconcileNote : public QWidget
{
    Q_OBJECT

public:
    ReconcileNote(VIconData icon, const QColor &color, const std::optional<QString> &heading, const QString &text,
                  QWidget *parent = nullptr);

    VText *heading() const { return m_heading; }
    VText *text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
    VText *m_heading = nullptr;
    VText *m_text = nullptr;
};
