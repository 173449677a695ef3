/*
 * Lets the user export products to a CSV file and then share it. The constructor builds each
 * widget once, including the error panel and the result box, and refresh() decides which of them
 * are visible. State lives in m_exporting, m_result and m_error: exportNow() changes them around
 * the awaited service call and calls refresh() after each change. A new piece of state therefore
 * needs both a place in exportNow() and a line in refresh().
 */
#include "features/products/ui/screens/product_export_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QVBoxLayout>

// The title is translated through parent because the base class needs it before this object can
// serve as a widget.
ProductExportScreen::ProductExportScreen(AppScope &scope, QWidget *parent)
    : ProductFilePage(ResponsiveContext::localized(parent, u"Export Products"_qs, u"تصدير المنتجات"_qs), parent),
      m_service(scope.service<ProductExportService>())
{
    setObjectName(QStringLiteral("productExportScreen"));
    const auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    QWidget *page = content();
    int at = 0;
    // Inserting at a growing index keeps the cards in call order and ahead of anything the column
    // already holds; addWidget would put them after it.
    const auto add = [&](QWidget *w) { column()->insertWidget(at++, w); };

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

    m_export =
        new VButton(tr(u"Export Products"_qs, u"تصدير المنتجات"_qs), VButtonVariant::primary, VButtonSize::lg, page);
    m_export->setObjectName(QStringLiteral("exportButton"));
    m_export->setDsIcon(VIcons::download);
    m_export->setFullWidth(true);
    m_export->setOnPressed([this] { exportNow(); });
    add(m_export);

    // The error panel and the result box start out with empty texts. refresh() fills them once
    // there is something to say.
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
    VText *doneText =
        line(tr(u"Export completed successfully"_qs, u"تم التصدير بنجاح"_qs), AppTypeScale::titleSmall, done);
    doneText->setObjectName(QStringLiteral("exportDoneText"));
    done->lines()->addWidget(doneText);
    resultColumn->addWidget(done);

    auto *file = new QWidget;
    auto *fileLines = new QVBoxLayout(file);
    fileLines->setContentsMargins(0, 0, 0, 0);
    fileLines->setSpacing(6);
    m_count = line(QString(), AppTypeScale::titleMedium, file);
    m_count->setObjectName(QStringLiteral("exportCount"));
    fileLines->addWidget(m_count);
    m_path = line(QString(), AppTypeScale::bodySmall, file);
    m_path->setObjectName(QStringLiteral("exportPath"));
    m_path->setMaxLines(3);
    m_path->setThemedColor(AppColors::muted, AppColors::darkInk2);
    // A path reads left to right whatever the interface language.
    m_path->setLayoutDirection(Qt::LeftToRight);
    // The label is forced to left-to-right, so Qt would no longer mirror its alignment for Arabic.
    // The side is therefore chosen by hand, right in a right-to-left interface, and AlignAbsolute
    // makes Qt take it literally.
    m_path->setAlignment(Qt::AlignAbsolute | (ResponsiveContext::isRtl(this) ? Qt::AlignRight : Qt::AlignLeft) |
                         Qt::AlignVCenter);
    fileLines->addWidget(m_path);
    resultColumn->addWidget(new VCard(file, m_resultBox));

    auto *share =
        new VButton(tr(u"Share File"_qs, u"مشاركة الملف"_qs), VButtonVariant::outlined, VButtonSize::lg, m_resultBox);
    share->setObjectName(QStringLiteral("shareButton"));
    share->setDsIcon(VIcons::upload);
    share->setFullWidth(true);
    // Both values are read at the moment of the press, so an action given later through
    // setShareAction() is the one used. An empty action makes the button do nothing.
    share->setOnPressed([this] {
        if (m_result && m_share)
            m_share(m_result->filePath);
    });
    resultColumn->addWidget(share);
    add(m_resultBox);

    // Brings the new widgets in line with the initial state: no export running, no error and no
    // result, so both outcome areas are hidden.
    refresh();
}

// Runs one export from start to finish. The outcome of the previous run is cleared first, so an
// old success is not on show while a new export is running or after it fails.
QCoro::Task<void> ProductExportScreen::exportNow()
{
    QPointer<ProductExportScreen> self(this);
    m_exporting = true;
    m_result.reset();
    m_error.reset();
    refresh();
    // The outcome is collected in locals because the members may no longer exist when the await
    // returns. One of the two is set: the result on success, the error after an exception.
    std::optional<ExportResult> result;
    std::optional<QString> error;
    try {
        auto exported = m_service.exportToCsv();
        result = co_await exported;
    } catch (const ProductExportService::NoProducts &) {
        // A marker rather than a message. refresh() compares against the same text to choose the
        // translated wording, so the two must change together.
        error = QStringLiteral("no_products");
    } catch (...) {
        error = currentError();
    }
    // The screen was closed during the export. Nothing of it may be touched from here on.
    if (!self)
        co_return;
    m_result = result;
    m_error = error;
    m_exporting = false;
    refresh();
}

// Derives the visible state from the members alone, so it can be called at any time and as often
// as needed.
void ProductExportScreen::refresh()
{
    const auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    m_export->setLoading(m_exporting);
    m_errorPanel->setVisible(m_error.has_value());
    if (m_error) {
        // The marker gets its own sentence without the "Error: " prefix, while other failures pass
        // through failureText() and carry it.
        m_errorText->setText(*m_error == u"no_products" ? tr(u"No products to export"_qs, u"لا توجد منتجات للتصدير"_qs)
                                                        : tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                                                              ResponsiveContext::failureText(this, *m_error));
    }
    m_resultBox->setVisible(m_result.has_value());
    if (m_result) {
        m_count->setText(QString::number(m_result->count) + u" "_qs + tr(u"Products"_qs, u"المنتجات"_qs));
        m_path->setText(m_result->filePath);
    }
}
