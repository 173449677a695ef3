/*
 * Builds the common frame of a sheet's form and offers the steps that end it. A caller first makes
 * the scrolling form, then fetches its column and adds the title, its own fields and the Save
 * button. The builders make their widget a child of the form but leave placing it in the column to
 * the caller.
 */
#include "features/users/ui/widgets/sheet_form.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QDebug>

#include <QScrollArea>
#include <QVBoxLayout>

QWidget *SheetForm::makeScrolling(QWidget *sheet, int spacing)
{
    auto *outer = new QVBoxLayout(sheet);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    // Makes the form follow the viewport's width; otherwise it would keep its own size, and with
    // the horizontal bar off a wide form would be cut.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(spacing);
    scroll->setWidget(form);
    return form;
}

QVBoxLayout *SheetForm::column(QWidget *form)
{
    // The cast is unchecked, so `form` must come from makeScrolling(), which gives it a
    // QVBoxLayout.
    return static_cast<QVBoxLayout *>(form->layout());
}

VText *SheetForm::title(const QString &text, const QString &objectName, QWidget *form)
{
    auto *title = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::headlineSmall, {}), form);
    title->setObjectName(objectName);
    return title;
}

VButton *SheetForm::saveButton(const QString &objectName, std::function<void()> onPressed, QWidget *form)
{
    auto *save = new VButton(ResponsiveContext::localized(form, u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary,
                             VButtonSize::lg, form);
    save->setObjectName(objectName);
    save->setDsIcon(VIcons::check);
    save->setFullWidth(true);
    save->setOnPressed(std::move(onPressed));
    return save;
}

void SheetForm::closeHost(QWidget *content)
{
    // The content may sit several widgets deep, so every ancestor is tried, nearest first; outside
    // a sheet the walk runs out and nothing happens.
    for (QWidget *w = content->parentWidget(); w; w = w->parentWidget()) {
        if (auto *host = qobject_cast<VSheet *>(w)) {
            host->close();
            return;
        }
    }
}

std::function<std::optional<QString>(const QString &)> SheetForm::required(const QWidget *form)
{
    // Looked up now and copied into the check, which therefore keeps this language and does not
    // need `form` to live on.
    const QString message = ResponsiveContext::localized(form, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    return [message](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(message) : std::nullopt;
    };
}

void SheetForm::reportWriteFailure(QWidget *context, const std::exception &error)
{
    // Logged before the context is tested, so a failure with nowhere to show it still leaves a
    // trace.
    qWarning().noquote() << "UsersScreen: role write failed:" << error.what();
    if (!context)
        return;
    VToast::show(context,
                 ResponsiveContext::localized(context, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                     QString::fromUtf8(error.what()),
                 {VToastKind::danger});
}
