/*
 * Sets two decimal fields side by side, one for each bound of a range. Each field works on its own
 * controller from the caller, and both report through the same onChanged, which carries neither
 * the text nor which field changed. Nothing here turns the text into numbers or compares the two
 * bounds.
 */
#include "shared/filters/ui/filter_range_body.h"

#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text_field.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {
VTextField *rangeField(const QString &label, VTextController *controller, const std::function<void()> &onChanged,
                       const QString &name, QWidget *parent)
{
    auto *field = new VTextField(label, controller, parent);
    field->setObjectName(name);
    field->setKeyboardType(VKeyboardType::decimal);
    if (QLineEdit *line = field->lineEdit()) {
        // Only digits and points get in; anything else typed is dropped.
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), line));
    }
    // With the parent as context, the connection ends when the body is destroyed.
    QObject::connect(field, &VTextField::changed, parent, [onChanged](const QString &) {
        if (onChanged)
            onChanged();
    });
    return field;
}
} // namespace

FilterRangeBody::FilterRangeBody(VTextController *minController, VTextController *maxController,
                                 std::function<void()> onChanged, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("filterRangeBody"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    m_min = rangeField(ResponsiveContext::localized(this, QStringLiteral("From"), QStringLiteral("من")), minController,
                       onChanged, QStringLiteral("rangeMin"), this);
    m_max = rangeField(ResponsiveContext::localized(this, QStringLiteral("To"), QStringLiteral("إلى")), maxController,
                       onChanged, QStringLiteral("rangeMax"), this);
    // Equal stretch shares the width evenly: 300 pixels less the gap of 12 gives each field 144.
    row->addWidget(m_min, 1);
    row->addWidget(m_max, 1);
}
