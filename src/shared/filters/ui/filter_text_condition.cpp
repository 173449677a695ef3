/*
 * Joins a text controller to the editor that works on it. Typing and mode changes go from the
 * editor straight to the callback, while a value from outside enters through setValue, which
 * updates the editor first and the controller's text second.
 */
#include "shared/filters/ui/filter_text_condition.h"

#include "shared/filters/ui/filter_text_condition_input.h"
#include "shared/widgets/v_text_controller.h"

#include <QVBoxLayout>

FilterTextCondition::FilterTextCondition(TextFilter value, std::function<void(TextFilter)> onChanged,
                                         const QString &hint, QWidget *parent)
    : QWidget(parent), m_ctrl(new VTextController(value.query(), this))
{
    setObjectName(QStringLiteral("filterTextCondition"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // value is moved from here; the controller took its query earlier, in the initializer list.
    m_input = new FilterTextConditionInput(m_ctrl, std::move(value), std::move(onChanged), hint, this);
    layout->addWidget(m_input);
}

void FilterTextCondition::setValue(const TextFilter &value)
{
    // The input first, so the text change below is not reported as an edit.
    m_input->setValue(value);
    if (m_ctrl->text() != value.query())
        m_ctrl->setText(value.query());
}
