#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QWidget>

#include <functional>

class QBoxLayout;
class VButton;
class VText;

// The bar under the list: "Fix the safe ones (n)" when any is safe, and the red "Fix all
// problems (n)" over every difference that is not manual only, side by side (one over the other
// when their labels would not fit whole) and both disabled while the screen is busy (the second
// shows a spinner then); under them the count left for a manual review. Nothing at all when
// every difference is manual only.
class ReconcileActionBar : public QWidget
{
    Q_OBJECT

public:
    ReconcileActionBar(const DivergenceReport &report, bool busy, std::function<void()> onFixSafe,
                       std::function<void()> onFixAll, QWidget *parent = nullptr);

    // The differences that are not manual only.
    static qint64 fixableCount(const DivergenceReport &report);

    VButton *fixSafeButton() const { return m_safe; }
    VButton *fixAllButton() const { return m_all; }
    VText *manualLine() const { return m_manual; }
    void setBusy(bool busy);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeButtons();

    QBoxLayout *m_row = nullptr;
    VButton *m_safe = nullptr;
    VButton *m_all = nullptr;
    VText *m_manual = nullptr;
};
