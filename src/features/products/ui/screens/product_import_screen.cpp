/*
 * Takes a CSV file from the user, imports its products and lists what went wrong row by row.
 * chooseFile() sets m_path, importNow() hands it to the service, and progress reports and the
 * final outcome land in members that refresh() turns into visible widgets. refresh() also attaches
 * and removes the handlers of the file area and the import button, so those two react only when
 * the state allows it. showResult() is its last step and rebuilds the error table. makeTemplate()
 * stands apart from this state and reports through toasts.
 */
#include "features/products/ui/screens/product_import_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/products/data/product_export_service.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The bar counts in whole numbers while progress arrives as a fraction, so the fraction is scaled
// to this many steps for smoother movement than 100 would give.
constexpr int progressSteps = 1000;

// Takes the widget as an argument so it also works where this cannot be used: in the base class
// initialiser, in the default file picker and in the static messageText().
QString tr2(const QWidget *w, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(w, english, arabic);
}

// A figure of the result card: an icon, the number and its word, in one colour.
QWidget *figure(VIconData icon, const QColor &color, VText *text, QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(new VIcon(icon, 20, color, box));
    // The text arrives without a parent and is owned by the box from here on. The caller keeps its
    // pointer only to change the wording later.
    text->setParent(box);
    text->setThemedColor(color, color);
    row->addWidget(text, 1);
    return box;
}

} // namespace

// Builds the widgets once, in the order they appear on the page. m_pick starts as the ordinary
// file dialog limited to *.csv. The file area and the import button get no handlers here;
// refresh() attaches them.
ProductImportScreen::ProductImportScreen(AppScope &scope, QWidget *parent)
    : ProductFilePage(tr2(parent, u"Import Products"_qs, u"استيراد المنتجات"_qs), parent),
      m_service(scope.service<ProductImportService>()), m_export(scope.service<ProductExportService>()),
      m_pick([](QWidget *from) {
          return FileDialogs::chooseFile(from, tr2(from, u"Choose CSV File"_qs, u"اختر ملف CSV"_qs),
                                         QStringLiteral("CSV (*.csv)"));
      })
{
    setObjectName(QStringLiteral("productImportScreen"));
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    QWidget *page = content();
    int at = 0;
    // The growing index keeps the parts in call order and ahead of anything the column already
    // holds.
    const auto add = [&](QWidget *w) { column()->insertWidget(at++, w); };

    auto *templateButton = new VButton(tr(u"Template"_qs, u"القالب"_qs), VButtonVariant::ghost, VButtonSize::sm, this);
    templateButton->setObjectName(QStringLiteral("templateButton"));
    templateButton->setDsIcon(VIcons::download);
    templateButton->setOnPressed([this] { makeTemplate(); });
    // The template button goes into the title bar instead of the column, so it takes no index.
    setTitleAction(templateButton);

    auto *area = new QWidget;
    auto *areaColumn = new QVBoxLayout(area);
    areaColumn->setContentsMargins(0, 12, 0, 12);
    areaColumn->setSpacing(8);
    m_fileIcon = new VIcon(VIcons::upload, 40, area);
    areaColumn->addWidget(m_fileIcon, 0, Qt::AlignHCenter);
    m_fileTitle = line(QString(), AppTypeScale::titleMedium, area);
    m_fileTitle->setObjectName(QStringLiteral("fileAreaTitle"));
    m_fileTitle->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    areaColumn->addWidget(m_fileTitle);
    m_fileLabel = line(QString(), AppTypeScale::bodySmall, area);
    m_fileLabel->setObjectName(QStringLiteral("fileName"));
    m_fileLabel->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    m_fileLabel->setMaxLines(2);
    m_fileLabel->setThemedColor(AppColors::muted, AppColors::darkInk2);
    areaColumn->addWidget(m_fileLabel);
    m_fileArea = new VCard(area, page);
    m_fileArea->setObjectName(QStringLiteral("fileArea"));
    m_fileArea->setDashed(true);
    add(m_fileArea);

    m_import =
        new VButton(tr(u"Import Products"_qs, u"استيراد المنتجات"_qs), VButtonVariant::primary, VButtonSize::lg, page);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setDsIcon(VIcons::upload);
    m_import->setFullWidth(true);
    add(m_import);

    m_progressBox = new QWidget(page);
    m_progressBox->setObjectName(QStringLiteral("importProgress"));
    auto *progressColumn = new QVBoxLayout(m_progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(8);
    m_progressBar = new QProgressBar(m_progressBox);
    m_progressBar->setObjectName(QStringLiteral("importProgressBar"));
    m_progressBar->setRange(0, progressSteps);
    m_progressBar->setTextVisible(false);
    progressColumn->addWidget(m_progressBar);
    m_progressText = line(QString(), AppTypeScale::bodyMedium, m_progressBox);
    m_progressText->setObjectName(QStringLiteral("importProgressText"));
    m_progressText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    progressColumn->addWidget(m_progressText);
    add(m_progressBox);

    m_errorPanel = new Panel(VIcons::alert, errorColor(), page);
    m_errorPanel->setObjectName(QStringLiteral("importError"));
    m_errorText = line(QString(), AppTypeScale::bodyMedium, m_errorPanel);
    m_errorText->setObjectName(QStringLiteral("importErrorText"));
    m_errorPanel->lines()->addWidget(m_errorText);
    add(m_errorPanel);

    auto *figures = new QWidget;
    auto *figureRow = new QHBoxLayout(figures);
    figureRow->setContentsMargins(0, 0, 0, 0);
    figureRow->setSpacing(24);
    // Created without a parent because figure() gives it one. The same holds for the error count
    // below.
    m_importedFigure = line(QString(), AppTypeScale::titleMedium, nullptr);
    m_importedFigure->setObjectName(QStringLiteral("importedCount"));
    figureRow->addWidget(figure(VIcons::check, successColor(), m_importedFigure, figures));
    m_errorCountText = line(QString(), AppTypeScale::titleMedium, nullptr);
    m_errorCountText->setObjectName(QStringLiteral("errorCount"));
    // The whole box is kept, not just its text, so that showResult() can hide the icon together
    // with the number.
    m_errorFigure = figure(VIcons::alert, errorColor(), m_errorCountText, figures);
    figureRow->addWidget(m_errorFigure);
    figureRow->addStretch(1);
    m_resultCard = new VCard(figures, page);
    m_resultCard->setObjectName(QStringLiteral("importResult"));
    m_resultCard->setTitle(tr(u"Import Result"_qs, u"نتيجة الاستيراد"_qs));
    add(m_resultCard);

    // Only the title is permanent. The rows below it are made anew for each result by
    // showResult().
    m_errorsPanel = new Panel(VIcons::alert, errorColor(), page);
    m_errorsPanel->setObjectName(QStringLiteral("importErrors"));
    VText *errorsTitle = line(tr(u"Errors"_qs, u"أخطاء"_qs), AppTypeScale::titleSmall, m_errorsPanel);
    errorsTitle->setThemedColor(errorColor(), errorColor());
    m_errorsPanel->lines()->addWidget(errorsTitle);
    add(m_errorsPanel);

    // Sets the texts, handlers and visibility for the starting state, in which no file is chosen
    // and the import button has no action.
    refresh();
}

// Translates the fixed codes for a bad row, such as "required" or "already_exists". A message that
// matches none of them is returned unchanged, so a new code appears raw in the table until it gets
// a case here.
QString ProductImportScreen::messageText(const QWidget *context, const QString &message)
{
    if (message == u"required")
        return tr2(context, u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    if (message == u"invalid_number")
        return tr2(context, u"Must be a valid number (>= 0)"_qs, u"يجب أن يكون رقماً صالحاً (>= 0)"_qs);
    if (message == u"invalid_discount_type")
        return tr2(context, u"Must be 'flat' or 'percent'"_qs, u"يجب أن يكون 'flat' أو 'percent'"_qs);
    if (message == u"already_exists")
        return tr2(context, u"A product with this code already exists"_qs, u"يوجد منتج بهذا الرمز مسبقاً"_qs);
    return message;
}

// Does nothing while an import runs or when no picker is set. Cancelling the picker also changes
// nothing: the earlier file and its result stay on screen.
void ProductImportScreen::chooseFile()
{
    if (m_importing || !m_pick)
        return;
    const std::optional<QString> chosen = m_pick(this);
    if (!chosen)
        return;
    m_path = *chosen;
    // Only the name is shown, while m_path keeps the full path for the import.
    m_fileName = QFileInfo(*chosen).fileName();
    // The old outcome belongs to the previous file and would look like a result for the new one.
    m_result.reset();
    m_error.reset();
    refresh();
}

// Imports the chosen file once; a second call during a run returns at the guard. m_path is kept
// afterwards, so the same file can be imported again without choosing it anew.
QCoro::Task<void> ProductImportScreen::importNow()
{
    if (!m_path || m_importing)
        co_return;
    QPointer<ProductImportScreen> self(this);
    m_importing = true;
    // Without this reset a second import would open with the bar where the first one left it.
    m_progress = 0;
    m_result.reset();
    m_error.reset();
    refresh();
    std::optional<ImportResult> result;
    std::optional<QString> error;
    try {
        // The callback holds the QPointer by value instead of this, because a report can arrive
        // after the screen has been closed. It then returns without touching anything.
        auto imported = m_service.importFromCsv(*m_path, [self](double value) {
            if (!self)
                return;
            self->m_progress = value;
            // Each report runs the full refresh(). m_result is empty during the import, so the
            // error table is not rebuilt for each step.
            self->refresh();
        });
        result = co_await imported;
    } catch (...) {
        error = currentError();
    }
    // The import may outlive the screen, so its outcome waits in the locals until this check has
    // passed.
    if (!self)
        co_return;
    m_result = std::move(result);
    m_error = error;
    m_importing = false;
    refresh();
}

// Writes the template file, names its path in a toast and hands it to m_share. It leaves m_result,
// m_error and m_importing alone, so asking for a template does not disturb a chosen file or a
// finished import.
QCoro::Task<void> ProductImportScreen::makeTemplate()
{
    QPointer<ProductImportScreen> self(this);
    std::optional<QString> path;
    std::optional<QString> error;
    try {
        auto written = m_export.generateTemplate();
        path = co_await written;
    } catch (...) {
        error = currentError();
    }
    if (!self)
        co_return;
    if (error) {
        // This return matters: path is set only when nothing was thrown, and the lines below
        // dereference it.
        VToast::show(this, tr2(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + *error, {VToastKind::danger});
        co_return;
    }
    VToast::show(this, tr2(this, u"Template"_qs, u"القالب"_qs) + u": "_qs + *path);
    if (m_share)
        m_share(*path);
}

// Brings the widgets in line with the members and can be called at any time. It also runs for each
// progress report, so the steps here should stay cheap.
void ProductImportScreen::refresh()
{
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;

    // An empty handler takes the tap away while an import runs, which keeps the file shown in step
    // with the one being read. chooseFile() makes the same check itself.
    if (m_importing)
        m_fileArea->setOnTap({});
    else
        m_fileArea->setOnTap([this] { chooseFile(); });
    m_fileIcon->setIcon(m_path ? VIcons::invoice : VIcons::upload);
    m_fileIcon->setColor(m_path ? colors.primary : AppColors::muted);
    m_fileTitle->setText(m_path ? tr(u"File Selected"_qs, u"تم اختيار الملف"_qs)
                                : tr(u"Choose CSV File"_qs, u"اختر ملف CSV"_qs));
    m_fileLabel->setVisible(m_fileName.has_value());
    m_fileLabel->setText(m_fileName.value_or(QString()));

    // The button acts only with a file chosen and no import running. Clearing the handler, not
    // just skipping the assignment, removes the one set by an earlier refresh.
    if (m_path && !m_importing)
        m_import->setOnPressed([this] { importNow(); });
    else
        m_import->setOnPressed({});
    m_import->setLoading(m_importing);

    m_progressBox->setVisible(m_importing);
    // Progress is a fraction of 1, and both conversions cut off instead of rounding: 0.375 puts
    // the bar at 375 of 1000 and the text at "37%". So "100%" does not appear before the end is
    // reached.
    m_progressBar->setValue(int(m_progress * progressSteps));
    m_progressText->setText(tr(u"Importing..."_qs, u"جاري الاستيراد..."_qs) + u"  "_qs +
                            QString::number(int(m_progress * 100)) + u"%"_qs);

    m_errorPanel->setVisible(m_error.has_value());
    if (m_error)
        m_errorText->setText(tr(u"Error"_qs, u"خطأ"_qs) + u": "_qs + ResponsiveContext::failureText(this, *m_error));

    m_resultCard->setVisible(m_result.has_value());
    // The error table has its own condition, because an import without bad rows still shows the
    // result card.
    m_errorsPanel->setVisible(m_result && m_result->errorCount > 0);
    if (m_result)
        showResult();
}

// Fills the result card and rebuilds the error table. It reads m_result without a test, so it may
// be called only while a result is present, as refresh() ensures.
void ProductImportScreen::showResult()
{
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    m_importedFigure->setText(QString::number(m_result->imported) + u" "_qs + tr(u"Imported"_qs, u"تم الاستيراد"_qs));
    m_errorFigure->setVisible(m_result->errorCount > 0);
    m_errorCountText->setText(QString::number(m_result->errorCount) + u" "_qs + tr(u"Errors"_qs, u"أخطاء"_qs));

    // The number of rows differs between results, so the old table is thrown away whole. Deleting
    // the widget also takes it out of the panel's layout, and on the first call the pointer is
    // null, which delete accepts.
    delete m_errorRows;
    // Must happen before the early return below; otherwise the next call would delete the same
    // widget twice.
    m_errorRows = nullptr;
    if (m_result->errorCount == 0)
        return;
    m_errorRows = new QWidget(m_errorsPanel);
    m_errorRows->setObjectName(QStringLiteral("importErrorRows"));
    auto *grid = new QGridLayout(m_errorRows);
    grid->setContentsMargins(0, 4, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(6);
    // The row number takes just the width it needs. Spare width is shared 2 to 3 between field and
    // message, as messages tend to run longer.
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    const bool rtl = ResponsiveContext::isRtl(this);
    // Places one text in the grid and returns it, so that the calls below can name the cells they
    // need.
    const auto cell = [&](const QString &text, int row, int col, const AppTypeMetrics &metrics) {
        VText *t = line(text, metrics, m_errorRows);
        // An English message in the Arabic table reads left to right, still at the cell's start.
        if (rtl && !text.isRightToLeft()) {
            t->setLayoutDirection(Qt::LeftToRight);
            // Setting the direction to left-to-right would move the text to the left edge.
            // AlignAbsolute with AlignRight holds it at the right, where the Arabic columns start.
            t->setAlignment(Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter);
        }
        grid->addWidget(t, row, col, Qt::AlignTop);
        return t;
    };
    cell(tr(u"Row"_qs, u"صف"_qs), 0, 0, AppTypeScale::labelLarge);
    cell(tr(u"Field"_qs, u"الحقل"_qs), 0, 1, AppTypeScale::labelLarge);
    cell(tr(u"Error"_qs, u"الخطأ"_qs), 0, 2, AppTypeScale::labelLarge);
    auto *divider = new QFrame(m_errorRows);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(this).mode.border.name()));
    // The divider takes grid row 1 across the three columns, under the headings in row 0. That is
    // why error i sits in grid row i + 2.
    grid->addWidget(divider, 1, 0, 1, 3);
    // The table is capped at listedErrors and also at the errors actually held, so the index below
    // stays within the vector. With 3 errors under the cap, grid rows 2, 3 and 4 are filled.
    const int listed = std::min<int>(listedErrors, int(m_result->errors.size()));
    for (int i = 0; i < listed; ++i) {
        const ImportError &e = m_result->errors[size_t(i)];
        cell(QString::number(e.row), i + 2, 0, AppTypeScale::bodySmall)->setObjectName(u"errorRow%1"_qs.arg(i));
        cell(e.field, i + 2, 1, AppTypeScale::bodySmall);
        cell(messageText(this, e.message), i + 2, 2, AppTypeScale::bodySmall)
            ->setObjectName(u"errorMessage%1"_qs.arg(i));
    }
    // Counts from errorCount, the total, and not from the list of errors, which may be shorter.
    // Two errors beyond the cap read "... +2", in the row right after the last one listed.
    if (m_result->errorCount > listedErrors) {
        VText *more = line(u"... +"_qs + QString::number(m_result->errorCount - listedErrors), AppTypeScale::bodySmall,
                           m_errorRows);
        more->setObjectName(QStringLiteral("moreErrors"));
        grid->addWidget(more, listed + 2, 0, 1, 3);
    }
    // Added after the panel's title, so the table appears beneath it.
    m_errorsPanel->lines()->addWidget(m_errorRows);
}
