/*
 * Lays out a page that writes the contacts to a CSV file, offers that file for sharing and hands
 * out the import template. The constructor builds the widgets once; refresh() then shows, hides
 * and fills them from m_exporting, m_error and m_result. exportNow() changes those fields before
 * and after its await and calls refresh() each time, and shareResult() needs the m_result it
 * leaves. The coroutines can outlast the page, so exportNow() and downloadTemplate() check a
 * QPointer before they touch members again.
 */
#include "features/contacts/ui/screens/contact_export_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/contacts/ui/widgets/contact_file_actions.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The title is localised through parent, since this widget is not yet constructed while its base
// is being set up.
ContactExportScreen::ContactExportScreen(AppScope &scope, QWidget *parent)
    : FilePage(ResponsiveContext::localized(parent, u"Export Contacts"_qs, u"تصدير جهات الاتصال"_qs), parent),
      m_service(scope.service<ContactExportService>())
{
    setObjectName(QStringLiteral("contactExportScreen"));
    const auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    QWidget *page = content();
    int at = 0;
    // Each call takes the next index from 0, so the widgets stand in the order of the add() calls
    // and ahead of anything FilePage already put in the column.
    const auto add = [&](QWidget *w) { column()->insertWidget(at++, w); };

    m_template = ContactFileActions::templateButton(this, page, [this] { downloadTemplate(); });
    add(ContactFileActions::templateCard(this, m_template, page));

    auto *format = new QWidget;
    auto *formatRow = new QHBoxLayout(format);
    formatRow->setContentsMargins(0, 0, 0, 0);
    formatRow->setSpacing(14);
    formatRow->addWidget(new VIcon(VIcons::invoice, 32, AppTheme::of(this).colorScheme.primary, format), 0,
                         Qt::AlignTop);
    auto *formatLines = new QVBoxLayout;
    formatLines->setSpacing(2);
    formatLines->addWidget(line(tr(u"Export as CSV"_qs, u"تصدير كملف CSV"_qs), AppTypeScale::titleMedium, format));
    VText *formatNote = line(u"CSV (Comma-Separated Values)"_qs, AppTypeScale::bodySmall, format);
    formatNote->setThemedColor(AppColors::muted, AppColors::darkInk2);
    formatLines->addWidget(formatNote);
    formatRow->addLayout(formatLines, 1);
    auto *formatCard = new VCard(format, page);
    formatCard->setObjectName(QStringLiteral("exportFormatCard"));
    add(formatCard);

    m_export = new VButton(tr(u"Export Contacts"_qs, u"تصدير جهات الاتصال"_qs), VButtonVariant::primary,
                           VButtonSize::lg, page);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setDsIcon(VIcons::download);
    m_export->setFullWidth(true);
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    m_export->setOnPressed([this] { exportNow(); });
    add(m_export);

    m_errorPanel = new Panel(VIcons::alert, errorColor(), page);
    m_errorPanel->setObjectName(QStringLiteral("exportError"));
    m_errorText = line(QString(), AppTypeScale::bodyMedium, m_errorPanel);
    m_errorText->setObjectName(QStringLiteral("exportErrorText"));
    m_errorPanel->lines()->addWidget(m_errorText);
    add(m_errorPanel);

    m_resultBox = new QWidget(page);
    m_resultBox->setObjectName(QStringLiteral("exportResult"));
    auto *resultColumn = new QVBoxLayout(m_resultBox);
    resultColumn->setContentsMargins(0, 0, 0, 0);
    resultColumn->setSpacing(16);
    auto *done = new Panel(VIcons::check, successColor(), m_resultBox);
    m_doneText = line(QString(), AppTypeScale::titleSmall, done);
    m_doneText->setObjectName(QStringLiteral("exportDoneText"));
    done->lines()->addWidget(m_doneText);
    resultColumn->addWidget(done);
    m_share =
        new VButton(tr(u"Share File"_qs, u"مشاركة الملف"_qs), VButtonVariant::outlined, VButtonSize::lg, m_resultBox);
    m_share->setObjectName(QStringLiteral("shareButton"));
    m_share->setDsIcon(VIcons::upload);
    m_share->setFullWidth(true);
    m_share->setOnPressed([this] { shareResult(); });
    resultColumn->addWidget(m_share);
    add(m_resultBox);

    // Must come last, as it dereferences the widgets made above. With no result or error yet, it
    // hides both the error panel and the result box.
    refresh();
}

// A second call during an export returns at once. The outcome is gathered in locals, which live in
// the coroutine frame, and reaches the members only once the page is known to be there. A finished
// run leaves either m_result or m_error set, not both.
QCoro::Task<void> ContactExportScreen::exportNow()
{
    if (m_exporting)
        co_return;
    QPointer<ContactExportScreen> self(this);
    m_exporting = true;
    // The old outcome goes before the first refresh(), so a message of the last run does not stand
    // beside the running export.
    m_result.reset();
    m_error.reset();
    refresh();
    std::optional<ContactExportResult> result;
    std::optional<QString> error;
    try {
        auto exported = m_service.exportToCsv();
        result = co_await exported;
    } catch (const ContactExportService::NoContacts &) {
        // A marker, not a message: refresh() compares with this exact text to choose its wording,
        // so the two must change together.
        error = QStringLiteral("no_contacts");
    } catch (...) {
        error = currentError();
    }
    if (!self)
        co_return;
    m_result = result;
    m_error = error;
    m_exporting = false;
    refresh();
}

// Has its own flag, so a template can be made while an export runs; only a second template request
// is turned away.
QCoro::Task<void> ContactExportScreen::downloadTemplate()
{
    if (m_makingTemplate)
        co_return;
    QPointer<ContactExportScreen> self(this);
    m_makingTemplate = true;
    m_template->setLoading(true);
    auto making = ContactFileActions::makeAndShareTemplate(this, m_service);
    co_await making;
    if (!self)
        co_return;
    m_makingTemplate = false;
    m_template->setLoading(false);
}

QCoro::Task<void> ContactExportScreen::shareResult()
{
    // Without a successful export, or while a new one has cleared the result, there is no path to
    // share.
    if (!m_result)
        co_return;
    // A failure of the share itself is not reported: the file is written and shown above.
    try {
        auto sharing = m_service.shareFile(
            m_result->filePath, ResponsiveContext::localized(this, u"Contacts Export"_qs, u"تصدير جهات الاتصال"_qs));
        // Nothing after this await uses a member, so no QPointer is kept here.
        co_await sharing;
    } catch (...) {
        qWarning().noquote() << u"ContactExportScreen: sharing failed: "_qs + currentError();
    }
}

void ContactExportScreen::refresh()
{
    const auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    m_export->setLoading(m_exporting);
    m_errorPanel->setVisible(m_error.has_value());
    if (m_error) {
        m_errorText->setText(*m_error == u"no_contacts"
                                 ? tr(u"No contacts to export"_qs, u"لا توجد جهات اتصال للتصدير"_qs)
                                 : tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                                       ResponsiveContext::failureText(this, *m_error));
    }
    m_resultBox->setVisible(m_result.has_value());
    // For a count of 12 the English text reads "Export completed successfully — 12 Contacts".
    if (m_result)
        m_doneText->setText(tr(u"Export completed successfully"_qs, u"تم التصدير بنجاح"_qs) + u" — "_qs +
                            QString::number(m_result->count) + u' ' + tr(u"Contacts"_qs, u"جهات الاتصال"_qs));
}
