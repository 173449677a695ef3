/*
 * Asks which optional columns to show and returns the new list of keys, or nothing when the user
 * cancels. A scrolling list of tick boxes is handed to a confirm dialog, and the coroutine waits
 * for its answer. Each toggle writes to a working copy owned jointly by the coroutine and the tick
 * handlers. Required columns get no tick, but their keys stay in the copy when the caller passed
 * them in.
 */
#include "features/products/ui/grid/product_grid_column_dialog.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int tickRowHeight = 32;
constexpr int listTopGap = 6;

// A tick box whose whole row takes the click, not only its box and label.
class TickRow : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;

protected:
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }
};

} // namespace

QCoro::Task<std::optional<QStringList>>
ProductGridColumnDialog::choose(QWidget *context, const std::vector<ProductGridColumn> &columns, QStringList visible)
{
    if (!context)
        co_return std::nullopt;
    // The ticks change only this copy; the grid's set changes when the caller takes the answer.
    auto workingCopy = std::make_shared<QStringList>(std::move(visible));

    // The ticks scroll when the window is too short for all of them, so the buttons stay in view.
    auto *content = new QScrollArea;
    content->setObjectName(QStringLiteral("columnDialogContent"));
    content->setFrameShape(QFrame::NoFrame);
    // Lets the tick list follow the viewport's width, which matters because sideways scrolling is
    // turned off.
    content->setWidgetResizable(true);
    content->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *ticks = new QWidget(content);
    ticks->setObjectName(QStringLiteral("columnDialogTicks"));
    // The selectors match object names, so renaming the tick list above means changing this text
    // too; qt_scrollarea_viewport is Qt's own name for the viewport.
    content->setStyleSheet(
        QStringLiteral("QScrollArea, #qt_scrollarea_viewport, #columnDialogTicks { background: transparent; }"));
    content->setWidget(ticks);
    auto *list = new QVBoxLayout(ticks);
    list->setContentsMargins(0, listTopGap, 0, 0);
    list->setSpacing(0);
    QCheckBox *first = nullptr;
    for (const ProductGridColumn &column : columns) {
        if (column.required)
            continue;
        auto *tick = new TickRow(column.label(context), ticks);
        tick->setObjectName(u"columnTick_"_qs + column.key);
        tick->setFont(AppTextStyle::sans(13, 400).font());
        tick->setMinimumHeight(tickRowHeight);
        // Set before the handler is connected, so the starting state does not count as a toggle
        // and reorder the copy.
        tick->setChecked(workingCopy->contains(column.key));
        QObject::connect(tick, &QCheckBox::toggled, ticks, [workingCopy, key = column.key](bool ticked) {
            // Removing first means a key can't end up in the list twice. A column ticked again
            // moves to the end: code, brand becomes brand, code after code is unticked and ticked.
            workingCopy->removeAll(key);
            if (ticked)
                workingCopy->append(key);
        });
        list->addWidget(tick);
        if (!first)
            first = tick;
    }
    list->addStretch(1);

    VConfirmOptions options;
    options.confirmLabel = ResponsiveContext::localized(context, u"Save"_qs, u"حفظ"_qs);
    options.cancelLabel = ResponsiveContext::localized(context, u"Cancel"_qs, u"إلغاء"_qs);
    options.content = content;
    // Stays null when all columns are required and there is no tick to focus.
    options.initialFocus = first;
    const QString title = ResponsiveContext::localized(context, u"Columns"_qs, u"الأعمدة"_qs);
    auto asking = VConfirmDialog::show(context, QString(), title, options);
    const bool saved = co_await asking;
    if (!saved)
        co_return std::nullopt;
    // The answer comes from the copy and not from the tick boxes, so it does not depend on the
    // widgets outliving the dialog.
    co_return *workingCopy;
}
