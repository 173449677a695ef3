#pragma once

#include <QWidget>

#include <functional>
#include <optional>

class VButton;

// The bottom bar of a filter sheet: reset (disabled without an action) and apply, whose label
// shows how many rows the working filter matches once the screen has counted them.
class FilterSheetFooter : public QWidget
{
    Q_OBJECT
public:
    FilterSheetFooter(std::function<void()> onReset, std::function<void()> onApply, QWidget *parent = nullptr);

    // The screen passes none while the working filter is empty.
    void setOnReset(std::function<void()> onReset);
    // The latest count of matching rows; the screen calls it every time its count query answers.
    void setMatchCount(int count);

    VButton *resetButton() const { return m_reset; }
    VButton *applyButton() const { return m_apply; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void refreshApplyLabel();

    VButton *m_reset;
    VButton *m_apply;
    std::optional<int> m_matchCount;
};
