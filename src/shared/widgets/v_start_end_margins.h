#pragma once

#include <QObject>

class QLayout;

// Margins of a layout given by the start and end sides instead of left and right. Qt keeps a
// layout's left margin on the left in right-to-left layouts too, so an indent meant for the
// start side would land on the wrong one; this keeps it on the start side and follows changes
// of the widget's direction.
class VStartEndMargins : public QObject
{
    Q_OBJECT
public:
    // Applies the margins to `layout` (which must belong to a widget) and keeps them applied.
    static void apply(QLayout *layout, int start, int top, int end, int bottom);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    VStartEndMargins(QLayout *layout, int start, int top, int end, int bottom);
    void refresh();

    QLayout *m_layout;
    int m_start, m_top, m_end, m_bottom;
};
