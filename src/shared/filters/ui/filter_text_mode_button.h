#pragma once

#include "shared/filters/text_match_mode.h"

#include <QToolButton>

#include <functional>

class QMenu;

// The small box showing a text condition's match mode; its menu offers contains, starts with,
// ends with and equals, with a check before the current one. A stored notContains is shown but
// not offered, so its menu marks nothing.
class FilterTextModeButton : public QToolButton
{
    Q_OBJECT
public:
    FilterTextModeButton(TextMatchMode mode, std::function<void(TextMatchMode)> onChanged, QWidget *parent = nullptr);

    void setMode(TextMatchMode mode);
    TextMatchMode mode() const { return m_mode; }
    QMenu *modeMenu() const { return m_menu; }

private:
    void refresh();

    QMenu *m_menu;
    TextMatchMode m_mode;
};
