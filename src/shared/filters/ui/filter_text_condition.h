#pragma once

#include "shared/filters/text_filter.h"

#include <QWidget>

#include <functional>

class FilterTextConditionInput;
class VTextController;

// A text condition that owns its field's text. A new value from the screen replaces the text
// only when its query differs, so resetting the filter empties the field while ordinary typing
// keeps the cursor where it is.
class FilterTextCondition : public QWidget
{
    Q_OBJECT
public:
    FilterTextCondition(TextFilter value, std::function<void(TextFilter)> onChanged, const QString &hint,
                        QWidget *parent = nullptr);

    void setValue(const TextFilter &value);
    FilterTextConditionInput *input() const { return m_input; }
    VTextController *controller() const { return m_ctrl; }

private:
    VTextController *m_ctrl;
    FilterTextConditionInput *m_input;
};
