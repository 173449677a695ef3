/*
 * Edits one TextFilter, held in m_value, through a text field and a mode button. Either control
 * replaces m_value and then reports the whole filter. setValue changes m_value and the button
 * without reporting, and leaves the field's text to the controller's owner.
 */
#include "shared/filters/ui/filter_text_condition_input.h"

#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "shared/filters/ui/filter_text_mode_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>

FilterTextConditionInput::FilterTextConditionInput(VTextController *controller, TextFilter value,
                                                   std::function<void(TextFilter)> onChanged, const QString &hint,
                                                   QWidget *parent)
    : QWidget(parent), m_value(std::move(value)), m_onChanged(std::move(onChanged))
{
    setObjectName(QStringLiteral("filterTextConditionInput"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_field = new VTextField(QString(), controller, this);
    m_field->setObjectName(QStringLiteral("filterTextField"));
    m_field->lineEdit()->setMaxLength(SearchText::maxLength);
    m_field->setHint(hint);
    m_field->setPrefixIcon(VIcon::toIcon(VIcons::search, AppTheme::of(this).colorScheme.onSurfaceVariant));
    connect(m_field, &VTextField::changed, this, [this](const QString &text) {
        // A text set from a new value is not an edit.
        if (text == m_value.query())
            return;
        // m_value is updated before the report, so a setValue coming back from inside the callback
        // is not overwritten afterwards.
        m_value = m_value.withQuery(text);
        if (m_onChanged)
            m_onChanged(m_value);
    });
    row->addWidget(m_field, 1);
    m_mode = new FilterTextModeButton(
        m_value.mode(),
        [this](TextMatchMode mode) {
            m_value = m_value.withMode(mode);
            // The button does not adopt a picked mode by itself, so it is told here, before the
            // callback runs.
            m_mode->setMode(mode);
            if (m_onChanged)
                m_onChanged(m_value);
        },
        this);
    row->addWidget(m_mode);
}

void FilterTextConditionInput::setValue(const TextFilter &value)
{
    // Storing the value is what silences the field: when the controller's text is then set to the
    // same query, the changed handler finds them equal and returns.
    m_value = value;
    m_mode->setMode(value.mode());
}
