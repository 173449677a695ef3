#pragma once

#include "features/reconcile/data/divergence_model.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class VButton;
class VSheet;

// What the detail sheet closed with: apply the proposed fix now, confirmed, or close without
// acting. A sheet dragged away or dismissed by a tap outside answers nothing.
enum class DivergenceSheetAction { fix, skip };

// One difference explained on a sheet the user drags between 40 % and 95 % of the window (it
// opens at 70 %): the title and subtitle; the cause, the proposed fix, the risk and the id; the
// field differences, local over server; then the fix button, or for a manual-only difference
// the note that a person must look, and "Close".
class DivergenceDetailSheet : public QWidget
{
    Q_OBJECT

public:
    static constexpr qreal minHeight = 0.4;
    static constexpr qreal initialHeight = 0.7;
    static constexpr qreal maxHeight = 0.95;
    static constexpr int labelColumn = 110;

    // Opens the sheet over the window of `context` and answers once it closes.
    static QCoro::Task<std::optional<DivergenceSheetAction>> ask(QWidget *context, const Divergence &divergence);
    // The sheet open over the window of `context` now, or null.
    static DivergenceDetailSheet *shown(const QWidget *context);

    explicit DivergenceDetailSheet(const Divergence &divergence, QWidget *parent = nullptr);

    std::optional<DivergenceSheetAction> answer() const { return m_answer; }
    VButton *fixButton() const { return m_fix; }
    VButton *closeButton() const { return m_close; }
    // Answers as its buttons do and closes the sheet.
    void choose(DivergenceSheetAction action);

private:
    void addInfoRow(class QVBoxLayout *column, const QString &name, const QString &label, const QString &value,
                    const QColor &color = {});
    void addFieldDiff(class QVBoxLayout *column, const QString &columnName, const QString &local,
                      const QString &server);

    std::optional<DivergenceSheetAction> m_answer;
    VButton *m_fix = nullptr;
    VButton *m_close = nullptr;
};
