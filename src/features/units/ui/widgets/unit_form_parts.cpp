/*
 * Stateless helpers for the two sheets: some build a widget under the sheet passed in, others act
 * on the widgets around it. Texts are put into the interface language at the moment of the call,
 * through the widget given.
 */
#include "features/units/ui/widgets/unit_form_parts.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QVBoxLayout>

QVBoxLayout *UnitFormParts::column(QWidget *sheet)
{
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(14);
    return column;
}

VText *UnitFormParts::title(const QString &text, const QString &objectName, QWidget *sheet)
{
    auto *title = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}), sheet);
    title->setObjectName(objectName);
    return title;
}

VButton *UnitFormParts::saveButton(const QString &objectName, std::function<void()> onPressed, QWidget *sheet)
{
    auto *save = new VButton(ResponsiveContext::localized(sheet, u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary,
                             VButtonSize::lg, sheet);
    save->setObjectName(objectName);
    save->setDsIcon(VIcons::check);
    save->setFullWidth(true);
    save->setOnPressed(std::move(onPressed));
    return save;
}

QString UnitFormParts::requiredMessage(const QWidget *sheet)
{
    return ResponsiveContext::localized(sheet, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
}

// The check keeps a copy of the message and not the widget, so it does not depend on the sheet's
// lifetime. Spaces alone fail and " kg " passes, but the text is not changed, so the caller still
// has to trim what it stores.
std::function<std::optional<QString>(const QString &)> UnitFormParts::required(const QWidget *sheet)
{
    const QString message = requiredMessage(sheet);
    return [message](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(message) : std::nullopt;
    };
}

void UnitFormParts::closeHost(QWidget *content)
{
    // Starts at the parent and climbs to the nearest VSheet. Content without one above it is left
    // as it is.
    for (QWidget *w = content->parentWidget(); w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<VSheet *>(w)) {
            host->close();
            return;
        }
    }
}

void UnitFormParts::showError(QWidget *context, const QString &text)
{
    // Null is an expected input: the sheets pass guarded pointers that may have been cleared while
    // a write ran.
    if (!context)
        return;
    VToast::show(context,
                 ResponsiveContext::localized(context, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                     ResponsiveContext::failureText(context, text),
                 {VToastKind::danger});
}
