#pragma once

#include "shared/filters/saved_filter.h"
#include "shared/filters/ui/save_filter_result.h"

#include <QCoroTask>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

template <class T> class QPromise;

class QAbstractButton;
class VButton;
class VTextController;
class VTextField;

// The sheet that names a new preset or edits one: name, icon and colour. It answers once with a
// result, or with none when cancelled or dismissed.
class SaveFilterSheet : public QWidget
{
    Q_OBJECT
public:
    // How long a swatch takes to change between its unselected and its selected look.
    static constexpr std::chrono::milliseconds swatchDuration{140};

    ~SaveFilterSheet() override;
    SaveFilterSheet(std::optional<SavedFilter> existing, std::optional<QString> suggestedName,
                    QWidget *parent = nullptr);

    // Opens the sheet over the window of `context`.
    static SaveFilterSheet *open(QWidget *context, std::optional<SavedFilter> existing = std::nullopt,
                                 std::optional<QString> suggestedName = std::nullopt);
    // Opens it and waits for the answer.
    static QCoro::Task<std::optional<SaveFilterResult>> show(QWidget *context,
                                                             std::optional<SavedFilter> existing = std::nullopt,
                                                             std::optional<QString> suggestedName = std::nullopt);

    const std::optional<SavedFilterIcon> &icon() const { return m_icon; }
    const std::optional<QColor> &color() const { return m_color; }
    VTextField *nameField() const { return m_nameField; }
    VButton *submitButton() const { return m_submit; }
    VButton *cancelButton() const { return m_cancel; }
    // The swatches in the order shown, the none swatch first.
    const QList<QAbstractButton *> &iconSwatches() const { return m_iconSwatches; }
    const QList<QAbstractButton *> &colorSwatches() const { return m_colorSwatches; }

    // Closes with the trimmed name, icon and colour; does nothing while the name is blank.
    void submit();
    void cancel();

signals:
    void finished(std::optional<SaveFilterResult> result);

private:
    void setIcon(std::optional<SavedFilterIcon> icon);
    void setColor(std::optional<QColor> color);
    void refreshSubmit();
    void refreshSwatches();
    void finish(std::optional<SaveFilterResult> result);

    VTextController *m_nameCtrl;
    VTextField *m_nameField;
    VButton *m_submit;
    VButton *m_cancel;
    QList<QAbstractButton *> m_iconSwatches;
    QList<QAbstractButton *> m_colorSwatches;
    std::optional<SavedFilterIcon> m_icon;
    std::optional<QColor> m_color;
    bool m_finished = false;
    // Outlives the sheet, so the answer arrives even when the window goes first.
    std::shared_ptr<QPromise<std::optional<SaveFilterResult>>> m_promise;
};
