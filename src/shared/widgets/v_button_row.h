#pragma once

#include <QList>
#include <QWidget>

class QBoxLayout;
class VButton;

// Buttons that share a row: side by side while every label stands whole there, one over the
// other otherwise, so no label is ever cut to an ellipsis (an Arabic label is often the longer
// one, and a phone's row is narrow).
class VButtonRow : public QWidget
{
    Q_OBJECT

public:
    enum class Shares {
        // Each button takes the room its label needs.
        byLabel,
        // Each button takes the same part of the row, so the widest label decides.
        equal,
    };

    VButtonRow(Shares shares, int spacing, const QMargins &margins, QWidget *parent = nullptr);

    void addButton(VButton *button);
    // Whether the buttons stand side by side now.
    bool isSideBySide() const;

    // Whether every label stands whole side by side in `width`, with `spacing` between them.
    static bool fitsSideBySide(const QList<VButton *> &buttons, int spacing, int width, Shares shares);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    Shares m_shares;
    QBoxLayout *m_row;
    QList<VButton *> m_buttons;
};
