/*
 * Takes the user through importing contacts from a CSV file: fetch the template, fill it in, pick
 * the file, then see what came of it. pickAndImport() drives the run: it asks m_pick for a path,
 * hands the path to the import service, draws the progress the service reports and stores the
 * result or the error. refresh() derives the visible panels from those fields, while showErrors()
 * rebuilds the list of failed rows and runs only once an import has ended. Both coroutines hold a
 * QPointer to the page, because it can be closed while they wait.
 */
#include "features/contacts/ui/screens/contact_import_screen.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "features/contacts/data/contact_export_service.h"
#include "features/contacts/ui/widgets/contact_file_actions.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/file_dialogs.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QVBoxLayout>

namespace {

// The range of the progress bar, finer than the percentage in the text under it: a progress of
// 0.625 puts the bar at 625 and the text at "62%".
constexpr int progressSteps = 1000;

// Takes the widget as an argument so that it also serves where there is no page to ask: the base
// class title and the default file picker.
QString tr2(const QWidget *w, const QString &english, const QString &arabic)
{
    return ResponsiveContext::localized(w, english, arabic);
}

// The step's number in a round badge of the primary colour.
class StepBadge : public QWidget
{
public:
    StepBadge(QString number, QWidget *parent) : QWidget(parent), m_number(std::move(number)) { setFixedSize(28, 28); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        // Read at each paint, so the badge takes its colours from the theme in force at that
        // moment.
        const AppColorScheme &colors = AppTheme::of(this).colorScheme;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(colors.primary);
        p.drawEllipse(QRectF(rect()));
        p.setPen(colors.onPrimary);
        p.setFont(AppTextStyle::fromMetrics(AppTypeScale::labelLarge, {}).withWeight(700).font());
        p.drawText(rect(), Qt::AlignCenter, m_number);
    }

private:
    QString m_number;
};

} // namespace

// Builds the three step cards first and the outcome panels after them, then lets refresh() hide
// what has nothing to show. The title is localised through parent, as this widget is not yet
// constructed when its base is set up.
ContactImportScreen::ContactImportScreen(AppScope &scope, QWidget *parent)
    : FilePage(tr2(parent, u"Import Contacts"_qs, u"استيراد جهات الاتصال"_qs), parent),
      m_service(scope.service<ContactImportService>()), m_export(scope.service<ContactExportService>()),
      m_pick([](QWidget *from) {
          // The default picker, replaced through setFilePicker(). It gets its parent widget as an
          // argument and captures nothing.
          return FileDialogs::chooseFile(from, tr2(from, u"Choose CSV File"_qs, u"اختر ملف CSV"_qs),
                                         QStringLiteral("CSV (*.csv)"));
      })
{
    setObjectName(QStringLiteral("contactImportScreen"));
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    QWidget *page = content();
    int at = 0;
    // Inserts at 0, 1, 2 and so on, which keeps the order of the calls and leaves anything
    // FilePage already put in the column below them.
    const auto add = [&](QWidget *w) { column()->insertWidget(at++, w); };
    const auto muted = [](const QString &text, QWidget *parent) {
        VText *note = line(text, AppTypeScale::bodySmall, parent);
        note->setThemedColor(AppColors::muted, AppColors::darkInk2);
        return note;
    };

    // 1: the template.
    auto *first = new QWidget;
    auto *firstColumn = new QVBoxLayout(first);
    firstColumn->setContentsMargins(0, 0, 0, 0);
    firstColumn->setSpacing(10);
    firstColumn->addWidget(
        muted(tr(u"Download a CSV template with the required columns"_qs, u"حمّل قالب CSV يحتوي الأعمدة المطلوبة"_qs),
              first));
    m_template = ContactFileActions::templateButton(this, first, [this] { downloadTemplate(); });
    m_template->setFullWidth(false);
    firstColumn->addWidget(m_template, 0, Qt::AlignLeading);
    add(step(u"1"_qs, tr(u"Template"_qs, u"القالب"_qs), first, page));

    // 2: what to fill in.
    auto *second = new QWidget;
    auto *secondColumn = new QVBoxLayout(second);
    secondColumn->setContentsMargins(0, 0, 0, 0);
    secondColumn->setSpacing(4);
    for (const QString &hint : {tr(u"Account name is required"_qs, u"اسم الحساب مطلوب"_qs),
                                tr(u"Phone is optional but must be unique"_qs, u"الهاتف اختياري لكن يجب أن يكون فريداً"_qs),
                                u"1 = Yes / 0 = No"_qs})
        secondColumn->addWidget(muted(u"• "_qs + hint, second));
    add(step(u"2"_qs, tr(u"Fill Data"_qs, u"تعبئة البيانات"_qs), second, page));

    // 3: the upload, with its progress.
    auto *third = new QWidget;
    auto *thirdColumn = new QVBoxLayout(third);
    thirdColumn->setContentsMargins(0, 0, 0, 0);
    thirdColumn->setSpacing(12);
    m_import = new VButton(tr(u"Import Contacts"_qs, u"استيراد جهات الاتصال"_qs), VButtonVariant::primary,
                           VButtonSize::lg, third);
    m_import->setObjectName(QStringLiteral("importButton"));
    m_import->setDsIcon(VIcons::upload);
    m_import->setFullWidth(true);
    m_import->setOnPressed([this] { pickAndImport(); });
    thirdColumn->addWidget(m_import);
    // Lives inside the third card, under the button, and is visible only while m_importing is set.
    m_progressBox = new QWidget(third);
    m_progressBox->setObjectName(QStringLiteral("importProgress"));
    auto *progressColumn = new QVBoxLayout(m_progressBox);
    progressColumn->setContentsMargins(0, 0, 0, 0);
    progressColumn->setSpacing(6);
    m_progressBar = new QProgressBar(m_progressBox);
    m_progressBar->setObjectName(QStringLiteral("importProgressBar"));
    m_progressBar->setRange(0, progressSteps);
    m_progressBar->setTextVisible(false);
    progressColumn->addWidget(m_progressBar);
    m_progressText = line(QString(), AppTypeScale::bodyMedium, m_progressBox);
    m_progressText->setObjectName(QStringLiteral("importProgressText"));
    m_progressText->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    progressColumn->addWidget(m_progressText);
    thirdColumn->addWidget(m_progressBox);
    add(step(u"3"_qs, tr(u"Upload File"_qs, u"رفع الملف"_qs), third, page));

    m_errorPanel = new Panel(VIcons::alert, errorColor(), page);
    m_errorPanel->setObjectName(QStringLiteral("importError"));
    m_errorText = line(QString(), AppTypeScale::bodyMedium, m_errorPanel);
    m_errorText->setObjectName(QStringLiteral("importErrorText"));
    m_errorPanel->lines()->addWidget(m_errorText);
    add(m_errorPanel);

    m_importedPanel = new Panel(VIcons::check, successColor(), page);
    m_importedPanel->setObjectName(QStringLiteral("importedPanel"));
    m_importedText = line(QString(), AppTypeScale::titleSmall, m_importedPanel);
    m_importedText->setObjectName(QStringLiteral("importedText"));
    m_importedPanel->lines()->addWidget(m_importedText);
    add(m_importedPanel);

    // Panel is given a single colour, so the choice between the light and the dark variant is made
    // here.
    const QColor warning = AppTheme::of(this).isDark() ? AppColors::warnBright : AppColors::warn;
    m_failedPanel = new Panel(VIcons::alert, warning, page);
    m_failedPanel->setObjectName(QStringLiteral("failedPanel"));
    m_failedText = line(QString(), AppTypeScale::titleSmall, m_failedPanel);
    m_failedText->setObjectName(QStringLiteral("failedText"));
    m_failedPanel->lines()->addWidget(m_failedText);
    add(m_failedPanel);

    m_errorList = new Panel(VIcons::alert, errorColor(), page);
    m_errorList->setObjectName(QStringLiteral("importErrorList"));
    add(m_errorList);

    // Comes last because it dereferences the button, the bar, the panels and their texts.
    refresh();
}

// Wraps body in a card with a numbered badge on the left and the title above it. The number also
// goes into the object names: "1" gives "step1Title" for the heading and "importStep1" for the
// card, so it has to differ between steps.
QWidget *ContactImportScreen::step(const QString &number, const QString &title, QWidget *body, QWidget *parent)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(14);
    row->addWidget(new StepBadge(number, box), 0, Qt::AlignTop);
    auto *column = new QVBoxLayout;
    column->setSpacing(8);
    VText *heading = line(title, AppTypeScale::titleMedium, box);
    heading->setObjectName(u"step"_qs + number + u"Title"_qs);
    column->addWidget(heading);
    // The inner column has no parent widget until addLayout() below, so body is given its parent
    // here.
    body->setParent(box);
    column->addWidget(body);
    row->addLayout(column, 1);
    auto *card = new VCard(box, parent);
    card->setObjectName(u"importStep"_qs + number);
    return card;
}

// Guarded by its own flag, independent of m_importing: the template can be fetched while an import
// runs, but not twice at once.
QCoro::Task<void> ContactImportScreen::downloadTemplate()
{
    if (m_makingTemplate)
        co_return;
    QPointer<ContactImportScreen> self(this);
    m_makingTemplate = true;
    m_template->setLoading(true);
    auto making = ContactFileActions::makeAndShareTemplate(this, m_export);
    co_await making;
    if (!self)
        co_return;
    m_makingTemplate = false;
    m_template->setLoading(false);
}

// Runs one import from the choice of the file to the list of failed rows. The outcome is collected
// in locals, which belong to the coroutine frame and outlast the page, and is copied to the
// members only after the check of self.
QCoro::Task<void> ContactImportScreen::pickAndImport()
{
    if (m_importing)
        co_return;
    // An empty picker function counts as a cancelled choice. Cancelling returns before any field
    // is reset, so the outcome of the previous import stays on screen.
    const std::optional<QString> path = m_pick ? m_pick(this) : std::nullopt;
    if (!path || path->isEmpty())
        co_return;
    QPointer<ContactImportScreen> self(this);
    m_importing = true;
    m_progress = 0;
    m_result.reset();
    m_error.reset();
    // Draws the cleared state before the work starts: progress at 0%, the button loading and the
    // panels of the last run hidden.
    refresh();
    std::optional<ContactImportResult> result;
    std::optional<QString> error;
    try {
        // The callback captures self instead of this, since the service may still report progress
        // after the page has gone.
        auto importing = m_service.importFromCsv(*path, [self](double progress) {
            if (!self)
                return;
            // The bar moves by whole steps: redrawing it for every row would cost more than the
            // rows themselves.
            const bool moved = int(progress * 100) != int(self->m_progress * 100);
            // Stored even when nothing is drawn, as the next call compares with it. Going from
            // 0.124 to 0.128 stays at 12 percent and is skipped; going on to 0.135 gives 13 and is
            // drawn.
            self->m_progress = progress;
            if (moved)
                self->showProgress();
        });
        result = co_await importing;
    } catch (...) {
        error = currentError();
    }
    if (!self)
        co_return;
    m_result = std::move(result);
    m_error = error;
    m_importing = false;
    refresh();
    // The list is rebuilt only here. During a run m_result is empty, so refresh() keeps the list
    // hidden whatever rows it still holds.
    showErrors();
}

// Can be called at any time, as it only reads the fields. The error panel is for an import that
// threw; rows that failed within a finished import are told by the failed panel and the list.
void ContactImportScreen::refresh()
{
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    m_import->setLoading(m_importing);
    m_progressBox->setVisible(m_importing);
    showProgress();
    m_errorPanel->setVisible(m_error.has_value());
    if (m_error)
        m_errorText->setText(ResponsiveContext::failureText(this, *m_error));
    // The two counts are judged apart, so a partly successful import shows both panels: 40
    // imported and 2 failed give "40 contacts imported" and "2 errors".
    const bool imported = m_result && m_result->imported > 0;
    m_importedPanel->setVisible(imported);
    if (imported)
        m_importedText->setText(QString::number(m_result->imported) + u' ' +
                                tr(u"contacts imported"_qs, u"جهة اتصال تم استيرادها"_qs));
    const bool failed = m_result && m_result->failed > 0;
    m_failedPanel->setVisible(failed);
    m_errorList->setVisible(failed);
    if (failed)
        m_failedText->setText(QString::number(m_result->failed) + u' ' + tr(u"errors"_qs, u"أخطاء"_qs));
}

// Both conversions cut off the fraction, so the text reads "100%" only when m_progress has reached
// 1.
void ContactImportScreen::showProgress()
{
    m_progressBar->setValue(int(m_progress * progressSteps));
    m_progressText->setText(QString::number(int(m_progress * 100)) + u"%"_qs);
}

// Empties the list and fills it from m_result; after an import that threw there is no result and
// the list stays empty.
void ContactImportScreen::showErrors()
{
    QVBoxLayout *lines = m_errorList->lines();
    while (QLayoutItem *item = lines->takeAt(0)) {
        // takeAt() gives up the layout item but not its widget, so both are deleted. The widget
        // goes at once, not later, or errorLines() could still find the old row.
        delete item->widget();
        delete item;
    }
    if (!m_result)
        return;
    const auto tr = [this](const QString &english, const QString &arabic) { return tr2(this, english, arabic); };
    const QColor color = errorColor();
    const std::vector<ContactImportError> &errors = m_result->errors;
    // Both operands must have one type for std::min, hence the cast of listedErrors.
    const size_t shown = std::min(errors.size(), size_t(listedErrors));
    for (size_t i = 0; i < shown; ++i) {
        VText *row = line(tr(u"Row"_qs, u"صف"_qs) + u' ' + QString::number(errors[i].row) + u": "_qs +
                              errors[i].message,
                          AppTypeScale::bodySmall, m_errorList);
        // errorLines() finds the rows by this name, so a change here has to be made there too.
        row->setObjectName(QStringLiteral("importErrorRow"));
        row->setThemedColor(color, color);
        lines->addWidget(row);
    }
    // Counted from failed and not from errors.size(), so that failures without a kept message are
    // included: 30 failed rows with 20 of them listed end in "... +10 more".
    if (size_t(m_result->failed) > shown) {
        VText *more =
            line(u"... +"_qs + QString::number(size_t(m_result->failed) - shown) + u' ' + tr(u"more"_qs, u"المزيد"_qs),
                 AppTypeScale::bodySmall, m_errorList);
        // Named like the rows above, so errorLines() returns this closing line as well.
        more->setObjectName(QStringLiteral("importErrorRow"));
        more->setThemedColor(color, color);
        lines->addWidget(more);
    }
}

// Reads the texts back from the widgets instead of from m_result, so it gives the wording and
// language on display.
QStringList ContactImportScreen::errorLines() const
{
    QStringList out;
    for (const VText *row : m_errorList->findChildren<VText *>(QStringLiteral("importErrorRow")))
        out << row->text();
    return out;
}
