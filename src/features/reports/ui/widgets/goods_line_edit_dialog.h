#pragma once

#include "shared/widgets/v_modal_overlay.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

class VButton;
class VTextController;
class VTextField;

// The edit of a goods report's line on the server: a title, its number fields one above the other
// (left to right in both languages), Cancel and Save. The fields are checked only when Save is
// pressed; a field refused shows its message and nothing is sent. While the save runs Save shows
// a spinner and cannot be pressed again; Cancel stays. A saved edit closes the dialog and runs
// `saved`; a failed one keeps the dialog with what was typed, Save enabled again, and shows
// "Error: …" on the screen.
class GoodsLineEditDialog : public VModalOverlay
{
    Q_OBJECT

public:
    static constexpr int maxWidth = 400;

    struct Field
    {
        QString name;
        QString label;
        QString text;
        // The value the text gives, or none when refused.
        std::function<std::optional<double>(const QString &)> read;
        QString refusal;
    };
    // Sends the edit with the fields' values, in their order.
    using Save = std::function<QCoro::Task<void>(std::vector<double>)>;

    static GoodsLineEditDialog *open(QWidget *context, const QString &title, std::vector<Field> fields, Save save,
                                     std::function<void()> saved);
    ~GoodsLineEditDialog() override;

    VTextField *field(int index) const { return m_fields[std::size_t(index)]; }
    VButton *saveButton() const { return m_save; }
    VButton *cancelButton() const { return m_cancel; }
    bool isSaving() const { return m_saving; }

    void dismiss() override;
    QCoro::Task<void> save();

private:
    GoodsLineEditDialog(QWidget *window, QWidget *context, const QString &title, std::vector<Field> fields, Save saveAction,
                        std::function<void()> saved);

    QPointer<QWidget> m_context;
    std::vector<Field> m_specs;
    std::vector<VTextController *> m_controllers;
    std::vector<VTextField *> m_fields;
    Save m_saveAction;
    std::function<void()> m_saved;
    VButton *m_save = nullptr;
    VButton *m_cancel = nullptr;
    bool m_saving = false;
    bool m_closed = false;
};
