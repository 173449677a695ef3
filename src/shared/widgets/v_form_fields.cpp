/*
 * Small helpers around fields and menus that keep no state of their own: the validators and menu
 * handlers carry copies of what they need in their lambdas. A sheet fills a field with a text,
 * checks it through a validator, and reads it back with given or figure.
 */
#include "shared/widgets/v_form_fields.h"

#include "core/theme/app_theme.h"
#include "core/utils/number_text.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text_controller.h"

#include <QMenu>

namespace VFormFields {

VTextField *field(QWidget *owner, const QString &label, const QString &text, const QString &name)
{
    auto *f = new VTextField(label, new VTextController(text, owner), owner);
    f->setObjectName(name);
    f->setTextInputAction(VTextInputAction::next);
    return f;
}

std::optional<QString> given(const VTextField *field)
{
    const QString text = field->controller()->text().trimmed();
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

VTextField::Validator required(const QString &required)
{
    return [required](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(required) : std::nullopt;
    };
}

VTextField::Validator positiveNumber(const QString &required, const QString &invalid)
{
    return [required, invalid](const QString &text) -> std::optional<QString> {
        // Blank text gets its own message; `invalid` is for text that reads as no number, or as 0
        // or less.
        if (text.trimmed().isEmpty())
            return required;
        const std::optional<double> value = NumberText::read(text);
        return value && *value > 0 ? std::nullopt : std::optional<QString>(invalid);
    };
}

double figure(const VTextField *field, const QString &shown, std::optional<double> stored)
{
    const QString text = field->controller()->text();
    // The text is compared exactly. With 12.345 stored and "12.35" shown, an untouched field gives
    // 12.345, while any other text is read afresh.
    if (stored && text == shown)
        return *stored;
    return NumberText::read(text).value_or(0);
}

void fillRecordMenu(QMenu *menu, const QString &toggleLabel, bool active, std::function<void(const QString &)> chosen)
{
    const QColor iconColor = AppTheme::of(menu).mode.text2;
    auto tr = [menu](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(menu, english, arabic);
    };
    QAction *edit = menu->addAction(VIcon::toIcon(VIcons::edit, iconColor), tr(u"Edit"_qs, u"تعديل"_qs));
    edit->setObjectName(QStringLiteral("edit"));
    QAction *toggle = menu->addAction(VIcon::toIcon(active ? VIcons::block : VIcons::check, iconColor), toggleLabel);
    toggle->setObjectName(QStringLiteral("toggle"));
    QAction *remove = menu->addAction(VIcon::toIcon(VIcons::trash, AppColors::danger), tr(u"Delete"_qs, u"حذف"_qs));
    remove->setObjectName(QStringLiteral("delete"));
    // Runs over the whole menu, so an action added before this call is connected as well and
    // reports its own object name.
    for (QAction *action : menu->actions()) {
        const QString value = action->objectName();
        QObject::connect(action, &QAction::triggered, menu, [chosen, value] { chosen(value); });
    }
}

void popupUnder(QMenu *menu, QWidget *button)
{
    const QSize size = menu->sizeHint();
    const bool rtl = button->layoutDirection() == Qt::RightToLeft;
    // For a button 40 wide and a menu 180 wide the corner is 39 - 179 = -140, so the menu ends at
    // the button's last pixel column. The extra 1 below starts it just under the button.
    const QPoint corner = rtl ? button->rect().bottomLeft() : button->rect().bottomRight() - QPoint(size.width() - 1, 0);
    menu->popup(button->mapToGlobal(corner + QPoint(0, 1)));
}

} // namespace VFormFields
