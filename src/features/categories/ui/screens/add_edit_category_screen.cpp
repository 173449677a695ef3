/*
 * Lets the user add a category, or edit the one whose id is given, on a page with a form and a
 * fallback page for a category that cannot be read. When editing, loadCategory reads the row and
 * fills the fields, and until it has finished the parent list stays hidden and a save is only
 * remembered. The parent list is rebuilt by fillParents whenever the watched categories change,
 * leaving out the parents the category may not take. A save goes through the repository, reports
 * its result in a toast and leaves the screen on success.
 */
#include "features/categories/ui/screens/add_edit_category_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/number_text.h"
#include "features/categories/data/category_repository.h"
#include "features/categories/providers/category_stream.h"
#include "features/categories/ui/widgets/category_glyphs.h"
#include "features/categories/ui/widgets/category_row_parts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPointer>
#include <QProgressBar>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Turns typed text into an optional value: " x " gives "x", while "" and "  " give none.
std::optional<QString> nonEmpty(const QString &text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(trimmed);
}
} // namespace

AddEditCategoryScreen::AddEditCategoryScreen(AppScope &scope, std::optional<QString> id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id)), m_nameCtrl(new VTextController(this)),
      m_nameArCtrl(new VTextController(this)), m_sortOrderCtrl(new VTextController(u"0"_qs, this)),
      m_parents(CategoryStream::list(scope, std::nullopt, this))
{
    // An empty id means a new category. It is dropped before the title is chosen and before the
    // choice of whether to load.
    if (m_id && m_id->isEmpty())
        m_id.reset();
    setObjectName(QStringLiteral("addEditCategoryScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const QColor iconColor = AppTheme::of(this).mode.text2;

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar = buildScreenBar(
        this, m_id ? tr(u"Edit Category"_qs, u"تعديل تصنيف"_qs) : tr(u"Add Category"_qs, u"إضافة تصنيف"_qs),
        u"categoryFormBack"_qs, u"categoryFormTitle"_qs);
    m_back = bar.back;
    m_title = bar.title;
    // The bar's button and the one at the foot of the form both call save, and setSaving keeps
    // their loading states alike.
    m_barSave = buildSaveButton(this, u"categoryBarSaveButton"_qs, [this] { save(); });
    bar.row->addWidget(m_barSave);
    column->addLayout(bar.row);

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);

    const VFormColumn formColumn =
        buildFormColumn(m_pages, u"categoryFormScroll"_qs, u"categoryForm"_qs, maxFormWidth, 16);
    QScrollArea *scroll = formColumn.scroll;
    QWidget *form = formColumn.form;
    QVBoxLayout *fields = formColumn.fields;

    const QString nameLabel = tr(u"Category Name"_qs, u"اسم التصنيف"_qs);
    m_name = new VTextField(nameLabel, m_nameCtrl, form);
    m_name->setObjectName(QStringLiteral("categoryNameField"));
    m_name->setPrefixIcon(CategoryFolderGlyph::icon(iconColor));
    m_name->setRequired(true);
    m_name->setTextInputAction(VTextInputAction::next);
    const QString required = tr(u"This field is required"_qs, u"هذا الحقل مطلوب"_qs);
    m_name->setValidator([required](const QString &text) -> std::optional<QString> {
        return text.trimmed().isEmpty() ? std::optional<QString>(required) : std::nullopt;
    });
    fields->addWidget(m_name);

    m_nameAr = new VTextField(nameLabel + u" ("_qs + tr(u"Arabic"_qs, u"العربية"_qs) + u")"_qs, m_nameArCtrl, form);
    m_nameAr->setObjectName(QStringLiteral("categoryNameArField"));
    m_nameAr->setPrefixIcon(VIcon::toIcon(VIcons::translate, iconColor));
    m_nameAr->setTextInputAction(VTextInputAction::next);
    fields->addWidget(m_nameAr);

    m_parentPicker = new QWidget(form);
    auto *picker = new QVBoxLayout(m_parentPicker);
    picker->setContentsMargins(0, 0, 0, 0);
    picker->setSpacing(6);
    auto *parentLabel =
        new VText(tr(u"Parent Category"_qs, u"التصنيف الأب"_qs),
                  AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), m_parentPicker);
    parentLabel->setObjectName(QStringLiteral("categoryParentLabel"));
    picker->addWidget(parentLabel);
    m_parentLoading = CategoryRowParts::loadingBar(QStringLiteral("categoryParentLoading"), m_parentPicker);
    picker->addWidget(m_parentLoading);
    m_parentBox = new QComboBox(m_parentPicker);
    m_parentBox->setObjectName(QStringLiteral("categoryParentBox"));
    m_parentBox->setMinimumHeight(44);
    m_parentBox->hide();
    // The activated signal comes only from a choice by the user, so clearing and refilling the box
    // in code leaves m_parentId alone. The first item carries no data and so stands for no parent.
    connect(m_parentBox, &QComboBox::activated, this, [this](int index) {
        const QVariant data = m_parentBox->itemData(index);
        m_parentId = data.isValid() ? std::optional<QString>(data.toString()) : std::nullopt;
    });
    picker->addWidget(m_parentBox);
    fields->addWidget(m_parentPicker);

    m_sortOrder = new VTextField(tr(u"Sort Order"_qs, u"ترتيب العرض"_qs), m_sortOrderCtrl, form);
    m_sortOrder->setObjectName(QStringLiteral("categorySortOrderField"));
    m_sortOrder->setPrefixIcon(VIcon::toIcon(VIcons::arrowUp, iconColor));
    m_sortOrder->setKeyboardType(VKeyboardType::number);
    m_sortOrder->setTextInputAction(VTextInputAction::done);
    fields->addWidget(m_sortOrder);

    m_save = new VButton(tr(u"Save"_qs, u"حفظ"_qs), VButtonVariant::primary, VButtonSize::lg, form);
    m_save->setObjectName(QStringLiteral("categorySaveButton"));
    m_save->setDsIcon(VIcons::check);
    m_save->setFullWidth(true);
    m_save->setOnPressed([this] { save(); });
    fields->addSpacing(8);
    fields->addWidget(m_save);
    fields->addStretch(1);
    // The first page added to a QStackedWidget becomes the current one, so the form shows until
    // showNotFound switches away from it.
    m_pages->addWidget(scroll);

    m_notFound = new VEmptyState(tr(u"No data available"_qs, u"لا توجد بيانات"_qs), m_pages);
    m_notFound->setObjectName(QStringLiteral("categoryNotFound"));
    m_notFound->setDsIcon(VIcons::inventory);
    m_notFound->setTone(VEmptyTone::neutral);
    m_pages->addWidget(m_notFound);

    connect(m_name, &VTextField::submitted, this, [this] { m_nameAr->input()->setFocus(); });
    // Submitting leads from the name to the Arabic name and on to the parent box. Submitting the
    // sort order only drops the focus and does not save.
    connect(m_nameAr, &VTextField::submitted, this, [this] { m_parentBox->setFocus(); });
    connect(m_sortOrder, &VTextField::submitted, this, [this] { m_sortOrder->input()->clearFocus(); });
    connect(m_parents, &CategoryStream::changed, this, [this] { fillParents(); });
    fillParents();
    if (m_id)
        loadCategory();
    else
        m_loadFinished = true;
}

AddEditCategoryScreen::~AddEditCategoryScreen() = default;

// Text that is not a whole number in the range of int counts as 0: " 12 " gives 12, while "",
// "abc" and "1.5" give 0.
int AddEditCategoryScreen::sortOrderFrom(const QString &text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

QCoro::Task<void> AddEditCategoryScreen::loadCategory()
{
    // The screen may be closed during the read. The guard is tested after the await, before any
    // member is used.
    QPointer<AddEditCategoryScreen> self(this);
    const QString id = *m_id;
    std::optional<Category> row;
    QString failure;
    try {
        QCoro::Task<std::optional<Category>> read = m_scope.service<CategoryRepository>().getById(id);
        row = co_await read;
    } catch (...) {
        // Called inside the handler because the exception is not passed along: it can only be
        // looked up while it is being handled.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    m_loadFinished = true;
    if (row) {
        // m_loaded is more than a copy for the fields: it makes save update instead of create, and
        // makes fillParents leave out the branch.
        m_loaded = row;
        m_nameCtrl->setText(row->name);
        m_nameArCtrl->setText(row->nameAr.value_or(QString()));
        m_sortOrderCtrl->setText(NumberText::writeShort(row->sortOrder));
        m_parentId = row->parentId;
        selectParent();
        fillParents(); // now that the category is known, leave it and its branch out
    } else if (failure.isEmpty()) {
        showNotFound(ResponsiveContext::localized(this, u"No data available"_qs, u"لا توجد بيانات"_qs));
    } else {
        showNotFound(ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure);
    }
    if (m_saveWhenLoaded) {
        // A save pressed during the read was put off and is run now. The saving state has to be
        // cleared first, because save returns at once while it is set. If the category could not
        // be read, the remembered save is dropped.
        m_saveWhenLoaded = false;
        setSaving(false);
        if (m_loaded)
            save();
    }
}

void AddEditCategoryScreen::showNotFound(const QString &title)
{
    m_notFound->setTitle(title);
    m_pages->setCurrentWidget(m_notFound);
    // The bar lies outside the pages, so its button would stay visible over the empty state unless
    // hidden here.
    m_barSave->hide();
}

QCoro::Task<void> AddEditCategoryScreen::fillParents()
{
    QPointer<AddEditCategoryScreen> self(this);
    // Each call takes a new number, which makes any fill still waiting on the database outdated,
    // even when this call returns early below.
    const int generation = ++m_parentsGeneration;
    const CategoryStream::Status status = m_parents->status();
    // While the category is read its branch is not known yet: offering the list now would
    // offer parents it may not take.
    const bool waitingForCategory = !m_loadFinished;
    m_parentLoading->setVisible(status == CategoryStream::Status::loading || waitingForCategory);
    if (status != CategoryStream::Status::rows || waitingForCategory) {
        m_parentBox->hide();
        co_return;
    }
    // The rows are copied because the stream may replace its list while the branch is awaited
    // below.
    const std::vector<Category> rows = m_parents->rows();
    QSet<QString> excluded;
    if (m_loaded) {
        try {
            QCoro::Task<QSet<QString>> below = m_scope.service<CategoryRepository>().descendantIds(m_loaded->id);
            excluded = co_await below;
        } catch (...) {
            // Without the branch nothing below can be told apart; the repository still refuses it.
        }
        if (!self)
            co_return;
        // descendantIds gives what lies below the category, so the category itself is added here.
        // This also happens when that read has failed.
        excluded.insert(m_loaded->id);
    }
    // Say fill 1 is awaiting the branch when the list changes and fill 2 starts. When fill 1
    // resumes, its number 1 no longer equals 2, so it stops before touching the box and cannot
    // overwrite the newer list.
    if (generation != m_parentsGeneration)
        co_return; // a newer list is being filled
    m_parentBox->clear();
    m_parentBox->addItem(ResponsiveContext::localized(this, u"Root Category (None)"_qs, u"تصنيف رئيسي (بدون)"_qs));
    const QIcon folder = CategoryFolderGlyph::icon(AppTheme::of(this).colorScheme.primary);
    for (const Category &category : rows) {
        if (!excluded.contains(category.id))
            m_parentBox->addItem(folder, CategoryFolderGlyph::displayName(this, category), category.id);
    }
    // Clearing the box lost its selection, so it is set again from m_parentId, which holds the
    // choice across refills.
    selectParent();
    m_parentBox->show();
}

void AddEditCategoryScreen::selectParent()
{
    // loadCategory calls this possibly before the first fill. The parent is kept in m_parentId and
    // gets selected once the items exist.
    if (m_parentBox->count() == 0)
        return;
    // findData gives -1 for a parent that is not listed, such as an inactive one. The box then
    // shows no selection, while m_parentId keeps the id and save still passes it on.
    m_parentBox->setCurrentIndex(m_parentId ? m_parentBox->findData(*m_parentId) : 0);
}

void AddEditCategoryScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    m_barSave->setLoading(saving);
}

QCoro::Task<void> AddEditCategoryScreen::save()
{
    if (m_saving)
        co_return; // one save at a time: a second press would write the category twice
    if (!m_loadFinished) {
        // The category is still being read: saving now would add a new one.
        m_saveWhenLoaded = true;
        // Shows the buttons as busy and, through m_saving, ignores further presses until
        // loadCategory has finished and takes the save up again.
        setSaving(true);
        co_return;
    }
    // An id was given but its category could not be read. Going on would reach the create branch
    // below and add a new category.
    if (m_id && !m_loaded)
        co_return;
    if (!m_name->validate())
        co_return;
    QPointer<AddEditCategoryScreen> self(this);
    setSaving(true);
    // The fields are read before the first await, so what is typed while the write runs does not
    // change what is saved.
    const QString name = m_nameCtrl->text().trimmed();
    const std::optional<QString> nameAr = nonEmpty(m_nameArCtrl->text());
    const int sortOrder = sortOrderFrom(m_sortOrderCtrl->text());
    CategoryRepository &repository = m_scope.service<CategoryRepository>();
    QString savedId;
    QString failure;
    try {
        if (m_loaded) {
            savedId = m_loaded->id;
            QCoro::Task<void> updated = repository.update(savedId, name, nameAr, m_parentId, sortOrder);
            co_await updated;
        } else {
            QCoro::Task<QString> created = repository.create(name, nameAr, m_parentId, sortOrder);
            savedId = co_await created;
        }
    } catch (...) {
        // An empty failure text means success from here on. The error is kept as text so that the
        // one guard test below serves both outcomes.
        failure = ResponsiveContext::currentFailure(self);
    }
    if (!self)
        co_return;
    setSaving(false);
    if (!failure.isEmpty()) {
        VToast::show(this, ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs + failure,
                     {VToastKind::danger});
        // After a failure the screen stays open with its fields untouched, and the buttons are
        // active again for another try.
        co_return;
    }
    VToast::show(this, ResponsiveContext::localized(this, u"Success"_qs, u"تم بنجاح"_qs), {VToastKind::ok});
    // Listeners get the id, newly made or existing, before the screen starts to leave.
    emit saved(savedId);
    leave();
}

void AddEditCategoryScreen::leave()
{
    Router *router = Router::of(this);
    if (!router)
        return;
    // With a screen beneath, this one is popped with true as its result. With nothing to go back
    // to, the category list is opened by name instead.
    if (router->canPop())
        router->pop(true);
    else
        router->goNamed(QStringLiteral("categories"));
}
