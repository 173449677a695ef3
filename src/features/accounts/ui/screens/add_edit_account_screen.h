#pragma once

#include "accounts_table.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AccountStream;
class AppScope;
class QCheckBox;
class QComboBox;
class QStackedWidget;
class VButton;
class VEmptyState;
class VIconButton;
class VText;
class VTextController;
class VTextField;

// The form that adds an account or, given an id, edits it. A system account is shown with every
// input and both Save buttons disabled. An id that no account has shows "No accounts found"
// and no Save: saving there would add a new account under "Edit Account".
class AddEditAccountScreen : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxFormWidth = 640;

    AddEditAccountScreen(AppScope &scope, std::optional<QString> id, QWidget *parent = nullptr);
    ~AddEditAccountScreen() override;

    // The opening balance as typed: a decimal number (sign, point and exponent allowed), 0 for
    // text that is no number, none for one that reads as infinite or not a number ("NaN",
    // "Infinity", "1e999"), which the form refuses.
    static std::optional<double> openingBalanceFrom(const QString &text);
    // The nature choosing a type sets: "credit" for liability, equity and revenue, else "debit".
    static QString natureFor(const QString &type);

    const std::optional<Account> &loadedAccount() const { return m_loaded; }
    bool isLoaded() const { return m_loadFinished; }
    bool isSaving() const { return m_saving; }
    bool isReadOnly() const { return m_loaded && m_loaded->isSystem; }
    bool showsNotFound() const;

    const std::optional<QString> &type() const { return m_type; }
    const QString &nature() const { return m_nature; }
    const std::optional<QString> &parentId() const { return m_parentId; }
    const std::optional<QString> &defaultFor() const { return m_defaultFor; }
    const std::optional<QString> &subType() const { return m_subType; }

    VText *title() const { return m_title; }
    QWidget *systemBanner() const { return m_banner; }
    VTextField *codeField() const { return m_code; }
    VTextField *nameField() const { return m_name; }
    VTextField *nameArField() const { return m_nameAr; }
    VTextField *openingBalanceField() const { return m_openingBalance; }
    QComboBox *typeBox() const { return m_typeBox; }
    QComboBox *natureBox() const { return m_natureBox; }
    QComboBox *parentBox() const { return m_parentBox; }
    QComboBox *defaultForBox() const { return m_defaultForBox; }
    QComboBox *subTypeBox() const { return m_subTypeBox; }
    QCheckBox *parentSwitch() const { return m_isParent; }
    QCheckBox *reconcileSwitch() const { return m_reconcile; }
    QCheckBox *deprecatedSwitch() const { return m_deprecated; }
    VButton *saveButton() const { return m_save; }
    VButton *barSaveButton() const { return m_barSave; }

    // Choosing a type: its nature replaces the one chosen, the parent and sub-type are cleared.
    void chooseType(const QString &type);

signals:
    // After a successful save, with the account's id, just before the form closes.
    void saved(const QString &id);

private:
    QCoro::Task<void> loadAccount();
    QCoro::Task<void> save();
    void fillFromLoaded();
    void watchParents();
    void fillParents();
    void fillSubTypes();
    void selectChoices();
    void refreshEnabled();
    void setSaving(bool saving);
    void leave();

    AppScope &m_scope;
    std::optional<QString> m_id;
    std::optional<Account> m_loaded;
    bool m_loadFinished = false;
    bool m_saving = false;
    std::optional<QString> m_type = QStringLiteral("asset");
    QString m_nature = QStringLiteral("debit");
    std::optional<QString> m_parentId;
    std::optional<QString> m_defaultFor;
    std::optional<QString> m_subType;

    VTextController *m_codeCtrl;
    VTextController *m_nameCtrl;
    VTextController *m_nameArCtrl;
    VTextController *m_openingBalanceCtrl;
    VIconButton *m_back;
    VText *m_title;
    VButton *m_barSave;
    QStackedWidget *m_pages;
    QWidget *m_banner;
    VTextField *m_code;
    VTextField *m_name;
    VTextField *m_nameAr;
    QComboBox *m_typeBox;
    VText *m_typeError;
    QComboBox *m_natureBox;
    QComboBox *m_parentBox;
    QCheckBox *m_isParent;
    QComboBox *m_defaultForBox;
    QComboBox *m_subTypeBox;
    QCheckBox *m_reconcile;
    QCheckBox *m_deprecated;
    VTextField *m_openingBalance;
    VButton *m_save;
    VEmptyState *m_notFound;
    AccountStream *m_parents = nullptr;
    QMetaObject::Connection m_parentsWatch;
};
