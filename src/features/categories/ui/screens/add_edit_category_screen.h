#pragma once

#include "categories_table.h"

#include <QCoroTask>
#include <QSet>
#include <QWidget>

#include <optional>

class AppScope;
class CategoryStream;
class QComboBox;
class QProgressBar;
class QStackedWidget;
class VButton;
class VEmptyState;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// The form that adds a category or, given an id, edits it. With an id it reads the category
// once and fills the fields; Save then waits for that reading, and an id without a row shows
// "No data available" and never saves (it would otherwise add a new category). The parent
// choice offers every active category except, when editing, the category itself and any below
// it, whatever the list screen's search.
class AddEditCategoryScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxFormWidth = 640;

    AddEditCategoryScreen(AppScope &scope, std::optional<QString> id, QWidget *parent = nullptr);
    ~AddEditCategoryScreen() override;

    const std::optional<QString> &categoryId() const { return m_id; }
    const std::optional<Category> &loadedCategory() const { return m_loaded; }
    bool isSaving() const { return m_saving; }
    // The parent the form will save; none for a root.
    const std::optional<QString> &selectedParent() const { return m_parentId; }

    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *sortOrderField() const { return m_sortOrder; }
    QComboBox *parentBox() const { return m_parentBox; }
    VButton *saveButton() const { return m_save; }
    VButton *barSaveButton() const { return m_barSave; }

    // Whole numbers as typed; anything else (1.5, abc) is 0.
    static int sortOrderFrom(const QString &text);

signals:
    // After a successful save, with the category's id, just before the form closes.
    void saved(const QString &id);

private:
    QCoro::Task<void> loadCategory();
    QCoro::Task<void> save();
    QCoro::Task<void> fillParents();
    void setSaving(bool saving);
    void showNotFound(const QString &title);
    void selectParent();
    void leave();

    AppScope &m_scope;
    std::optional<QString> m_id;
    std::optional<Category> m_loaded;
    std::optional<QString> m_parentId;
    bool m_loadFinished = false;
    bool m_saveWhenLoaded = false;
    bool m_saving = false;
    int m_parentsGeneration = 0;

    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_sortOrderCtrl;
    VIconButton *m_back;
    VText *m_title;
    VButton *m_barSave;
    QStackedWidget *m_pages;
    VTextField *m_name;
    VTextField *m_nameAr;
    QWidget *m_parentPicker;
    QProgressBar *m_parentLoading;
    QComboBox *m_parentBox;
    VTextField *m_sortOrder;
    VButton *m_save;
    VEmptyState *m_notFound;
    CategoryStream *m_parents;
};
