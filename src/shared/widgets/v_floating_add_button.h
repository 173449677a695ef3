#pragma once

#include "shared/widgets/v_icon_button.h"

// The round add button that floats over a list screen's bottom corner on the end side (the left
// in a right-to-left layout), kept there as the screen resizes and above what the screen adds.
class VFloatingAddButton : public VIconButton
{
public:
    static constexpr int buttonEdge = 56;
    static constexpr int margin = 16;

    explicit VFloatingAddButton(QWidget *screen);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void place();
};
