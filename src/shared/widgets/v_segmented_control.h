#pragma once

#include "shared/widgets/v_icons.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

// A row of joined segments of which exactly one is selected. A tap on a segment, or an arrow key
// towards the next one as they are drawn (mirrored right to left), reports that segment's value;
// the owner decides and sets the selection back.
class VSegmentedControl : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 44;

    struct Segment
    {
        QString value;
        QString label;
        // Drawn before the label while the segment is not selected; the selected one shows its check.
        std::optional<VIconData> icon = std::nullopt;
    };

    // The first segment starts selected.
    VSegmentedControl(std::vector<Segment> segments, std::function<void(const QString &)> onChanged,
                      QWidget *parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString &value);
    const std::vector<Segment> &segments() const { return m_segments; }
    // New labels for the segments in order (after a change of language); extra labels are ignored.
    void setLabels(const QStringList &labels);
    // Where the segment of `value` is drawn; empty for a value not offered.
    QRect segmentRect(const QString &value) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int indexOf(const QString &value) const;
    QRect rectAt(int index) const;

    std::function<void(const QString &)> m_onChanged;
    std::vector<Segment> m_segments;
    QString m_value;
};
