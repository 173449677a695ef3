#pragma once

#include <QWidget>

class QVariantAnimation;

// A turning arc in the primary colour, shown while something is read or sent; it turns only
// while it is shown.
class VSpinner : public QWidget
{
    Q_OBJECT

public:
    // A square of `edge` logical pixels; the stroke is a tenth of it, at least 2.
    explicit VSpinner(int edge, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QVariantAnimation *m_turn;
};
