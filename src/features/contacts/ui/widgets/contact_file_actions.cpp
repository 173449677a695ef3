/*
 * Builds the template button and the card that frames it, and runs the task that makes the
 * template file and shares it. The builders take the widget whose language is followed separately
 * from the parent of the new widget. A caller makes the button first and then passes it to the
 * card.
 */
#include "features/contacts/ui/widgets/contact_file_actions.h"

#include "core/app_scope.h"
#include "core/utils/current_error.h"
#include "features/contacts/data/contact_export_service.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/file_page.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_snack_bar.h"
#include "shared/widgets/v_text.h"

#include <QPointer>
#include <QVBoxLayout>

VButton *ContactFileActions::templateButton(const QWidget *view, QWidget *parent, std::function<void()> onPressed)
{
    auto *button = new VButton(ResponsiveContext::localized(view, u"Template"_qs, u"القالب"_qs),
                               VButtonVariant::outlined, VButtonSize::md, parent);
    button->setObjectName(QStringLiteral("templateButton"));
    button->setDsIcon(VIcons::download);
    button->setFullWidth(true);
    button->setOnPressed(std::move(onPressed));
    return button;
}

VCard *ContactFileActions::templateCard(const QWidget *view, VButton *button, QWidget *parent)
{
    // The body starts without a parent and is handed to the card below. Adding the caller's button
    // to the column moves it under the body, whatever parent it was made with.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    VText *note = FilePage::line(ResponsiveContext::localized(view, u"Download a CSV template with the required columns"_qs,
                                                              u"حمّل قالب CSV يحتوي الأعمدة المطلوبة"_qs),
                                 AppTypeScale::bodySmall, body);
    note->setThemedColor(AppColors::muted, AppColors::darkInk2);
    column->addWidget(note);
    column->addWidget(button);
    auto *card = new VCard(body, parent);
    card->setObjectName(QStringLiteral("templateCard"));
    card->setTitle(ResponsiveContext::localized(view, u"Import Template"_qs, u"قالب الاستيراد"_qs));
    return card;
}

QCoro::Task<void> ContactFileActions::makeAndShareTemplate(QWidget *view, ContactExportService &service)
{
    // The view may be deleted while either step is awaited, so it is reached through a guarded
    // pointer from here on. The service is held by reference and must outlive the task.
    QPointer<QWidget> self(view);
    std::optional<QString> failure;
    try {
        auto making = service.generateTemplate();
        const QString path = co_await making;
        // A template ready only after its screen closed is not shared.
        if (!self)
            co_return;
        auto sharing = service.shareFile(
            path, ResponsiveContext::localized(self, u"Contacts Import Template"_qs, u"قالب استيراد جهات الاتصال"_qs));
        co_await sharing;
    } catch (...) {
        // The text is taken inside the handler, while the exception is still the current one.
        // Showing it waits until after the handler and is skipped when the view is gone.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (self && failure)
        VSnackBar::show(self, *failure, VSnackBarKind::error);
}
