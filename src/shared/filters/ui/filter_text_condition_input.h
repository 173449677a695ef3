#pragma once

#include "shared/filters/text_filter.h"

#include <QWidget>

#include <functional>

class FilterTextModeButton;
class VTextController;
class VTextField;

// A text condition's editor over a controller the caller owns: the query field and the mode
// button. Every edit reports the whole, untrimmed text.
class FilterTextConditionInput : public QWidget
{
    Q_OBJECT
public:
    FilterTextConditionInput(VTextController *controller, TextFilter value, std::function<void(TextFilter)> onChanged,
                             const QString &hint, QWidget *parent = nullptr);

    void setValue(const TextFilter &value);
    const TextFilter &value() const { return m_value; }
    VTextField *field() const { return m_field; }
    FilterTextModeButton *modeButton() const { return m_mode; }

private:
    VTextField *m_field;
    FilterTextModeButton *m_mode;
    TextFilter m_value;
    std::function<void(TextFilter)> m_onChanged;
};
