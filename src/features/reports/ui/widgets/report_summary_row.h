#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;

// A report's totals in a row, spread evenly: each a bold value in its colour over a small muted
// label. The values are set by the report.
class ReportSummaryRow : public QWidget
{
    Q_OBJECT

public:
    enum class Tone { primary, blue, green };
    struct Figure
    {
        QString label;
        Tone tone;
        // In place of the tone's colour.
        std::optional<QColor> color = {};
    };

    explicit ReportSummaryRow(std::vector<Figure> figures, QWidget *parent = nullptr);

    const std::vector<QLabel *> &values() const { return m_values; }

private:
    std::vector<QLabel *> m_values;
};
