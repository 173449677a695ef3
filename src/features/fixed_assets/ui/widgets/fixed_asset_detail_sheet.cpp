/*
 * Shows one asset's figures in a sheet with the actions its status allows: edit or dispose while
 * active, delete once disposed, none when fully depreciated. The constructor fills the sheet once
 * from its own copy of the asset, and nothing refreshes it later. Disposing and deleting share one
 * path that asks, writes through the repository, then closes the sheet or reports the failure.
 * That path is a coroutine, so the sheet may be gone whenever it resumes.
 */
#include "features/fixed_assets/ui/widgets/fixed_asset_detail_sheet.h"

#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/fixed_assets/data/fixed_asset_repository.h"
#include "features/fixed_assets/ui/widgets/asset_texts.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_confirm_dialog.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

// The current time comes in as a parameter and serves only the remaining life, so the sheet reads
// no clock of its own.
FixedAssetDetailSheet::FixedAssetDetailSheet(std::shared_ptr<FixedAssetRepository> repository, FixedAssetModel asset, DateTime now,
                                             std::function<void(const FixedAssetModel &)> onEdit, QWidget *parent)
    : QWidget(parent), m_repository(std::move(repository)), m_asset(std::move(asset)), m_onEdit(std::move(onEdit))
{
    setObjectName(QStringLiteral("assetDetailSheet"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the body follow the scroll area's width; otherwise it would keep its own size and the
    // lines would not reach across the sheet.
    scroll->setWidgetResizable(true);
    auto *body = new QWidget(scroll);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(24, 8, 24, 24);
    column->setSpacing(10);
    scroll->setWidget(body);
    outer->addWidget(scroll);

    auto *heading = new VText(AssetTexts::displayName(this, m_asset),
                              AppTextStyle::fromMetrics(AppTypeScale::titleLarge, {}).withWeight(700), body);
    heading->setObjectName(QStringLiteral("assetDetailName"));
    column->addWidget(heading);
    if (m_asset.location && !m_asset.location->isEmpty()) {
        auto *location =
            new VText(*m_asset.location, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
        location->setObjectName(QStringLiteral("assetDetailLocation"));
        column->addWidget(location);
    }
    column->addSpacing(6);

    const QString years = tr(u" years"_qs, u" سنوات"_qs);
    // The first text of each line is an untranslated key, which valueOf() looks up, so it stays
    // the same in both languages.
    addLine(column, u"purchaseDate"_qs, tr(u"Purchase Date"_qs, u"تاريخ الشراء"_qs),
            Formatters::date(m_asset.purchaseDate));
    addLine(column, u"purchasePrice"_qs, tr(u"Purchase Price"_qs, u"سعر الشراء"_qs),
            AssetTexts::amount(m_asset.purchasePrice));
    addLine(column, u"bookValue"_qs, tr(u"Book Value"_qs, u"القيمة الدفترية"_qs), AssetTexts::amount(m_asset.bookValue()));
    addLine(column, u"accumulatedDepreciation"_qs, tr(u"Accumulated Depreciation"_qs, u"الإهلاك المتراكم"_qs),
            AssetTexts::amount(m_asset.accumulatedDepreciation));
    addLine(column, u"salvageValue"_qs, tr(u"Salvage Value"_qs, u"قيمة الخردة"_qs),
            AssetTexts::amount(m_asset.salvageValue));
    auto *divider = new QFrame(body);
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(1);
    divider->setStyleSheet(u"background: %1; border: none;"_qs.arg(AppTheme::of(this).mode.border.name()));
    column->addWidget(divider);
    addLine(column, u"method"_qs, tr(u"Depreciation Method"_qs, u"طريقة الإهلاك"_qs),
            AssetTexts::method(this, m_asset.depreciationMethod));
    // Shown as a whole percentage, halves rounded away from zero: 33.4 reads 33% and 12.5 reads
    // 13%.
    addLine(column, u"rate"_qs, tr(u"Depreciation Rate"_qs, u"معدل الإهلاك"_qs),
            QString::number(std::round(m_asset.depreciationRate()), 'f', 0) + u'%');
    addLine(column, u"usefulLife"_qs, tr(u"Useful Life"_qs, u"العمر الإنتاجي"_qs),
            QString::number(m_asset.usefulLifeYears()) + years);
    addLine(column, u"remainingLife"_qs, tr(u"Remaining Life"_qs, u"العمر المتبقي"_qs),
            QString::number(m_asset.remainingUsefulLifeYears(now)) + years);
    addLine(column, u"annualDepreciation"_qs, tr(u"Annual Depreciation"_qs, u"الإهلاك السنوي"_qs),
            AssetTexts::amount(m_asset.annualDepreciation()));
    column->addSpacing(10);

    const QColor error = AppTheme::of(this).colorScheme.error;
    // Buttons that do not apply are not created at all, so code using the button pointers has to
    // allow for those this status leaves out.
    if (m_asset.status == AssetStatus::active) {
        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(12);
        m_edit = new VButton(tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::outlined, VButtonSize::md, body);
        m_edit->setObjectName(QStringLiteral("assetEditButton"));
        m_edit->setDsIcon(VIcons::edit);
        m_edit->setFullWidth(true);
        m_edit->setOnPressed([this] {
            // The asset and the callback are copied first because closing may destroy the sheet,
            // and this lambda with it. After the close only these locals are used.
            const FixedAssetModel shown = m_asset;
            const auto onEdit = m_onEdit;
            VSheet::closeHolding(this);
            if (onEdit)
                onEdit(shown);
        });
        buttons->addWidget(m_edit, 1);
        m_dispose = new VButton(tr(u"Dispose"_qs, u"استبعاد"_qs), VButtonVariant::primary, VButtonSize::md, body);
        m_dispose->setObjectName(QStringLiteral("assetDisposeButton"));
        m_dispose->setDsIcon(VIcons::trash);
        m_dispose->setColor(error);
        m_dispose->setFullWidth(true);
        // The returned task is dropped: a QCoro task starts at once and runs on without its
        // handle.
        m_dispose->setOnPressed([this] { confirmDispose(); });
        buttons->addWidget(m_dispose, 1);
        column->addLayout(buttons);
    } else if (m_asset.status == AssetStatus::disposed) {
        m_delete = new VButton(tr(u"Delete"_qs, u"حذف"_qs), VButtonVariant::primary, VButtonSize::md, body);
        m_delete->setObjectName(QStringLiteral("assetDeleteButton"));
        m_delete->setDsIcon(VIcons::trash);
        m_delete->setColor(error);
        m_delete->setFullWidth(true);
        m_delete->setOnPressed([this] { confirmDelete(); });
        column->addWidget(m_delete);
    }
    column->addStretch(1);
}

FixedAssetDetailSheet *FixedAssetDetailSheet::open(QWidget *context, std::shared_ptr<FixedAssetRepository> repository,
                                                   FixedAssetModel asset,
                                                   std::function<void(const FixedAssetModel &)> onEdit)
{
    // The repository must not be null, as its clock is read here. It is copied into the call, not
    // moved, because arguments are evaluated in no fixed order and a move could empty it before
    // now() runs.
    auto *sheet = new FixedAssetDetailSheet(repository, std::move(asset), repository->now(), std::move(onEdit),
                                            context ? context->window() : nullptr);
    VSheet::openDraggable(context, sheet, VSheet::DragRange{0.4, 0.7, 0.9});
    return sheet;
}

// Names the row after the key and its figure after the key plus "Value", so "rate" gives
// "rateValue", the name valueOf() searches for. The row starts as a child of the sheet and passes
// to the scrolled body when the layout takes it.
void FixedAssetDetailSheet::addLine(QLayout *layout, const QString &name, const QString &label, const QString &value)
{
    auto *line = new QWidget(this);
    line->setObjectName(name);
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(new VText(label, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), line));
    row->addStretch(1);
    auto *shown = new VText(value, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}).withWeight(600), line);
    shown->setObjectName(name + u"Value"_qs);
    row->addWidget(shown);
    layout->addWidget(line);
}

// The search goes through all descendants and so reaches labels inside the scroll area. An unknown
// key gives a null string.
QString FixedAssetDetailSheet::valueOf(const QString &line) const
{
    const auto *shown = findChild<VText *>(line + u"Value"_qs);
    return shown ? shown->text() : QString();
}

// Uses the sheet for the toast and its language, so a caller resuming from a wait must first check
// that the sheet still exists.
void FixedAssetDetailSheet::showFailure(const std::exception &e)
{
    VToast::show(this,
                 ResponsiveContext::localized(this, u"Error"_qs, u"خطأ"_qs) + u": "_qs +
                     ResponsiveContext::failureText(this, e),
                 {VToastKind::danger});
}

QCoro::Task<void> FixedAssetDetailSheet::confirmDispose()
{
    // The write captures the repository and the id by value instead of the sheet, so it can finish
    // even if the sheet is closed meanwhile.
    QCoro::Task<void> asked = confirmThen(
        ResponsiveContext::localized(this, u"Are you sure you want to dispose this asset?"_qs,
                                     u"هل أنت متأكد من استبعاد هذا الأصل؟"_qs),
        ResponsiveContext::localized(this, u"Dispose Asset"_qs, u"استبعاد الأصل"_qs),
        [repository = m_repository, id = m_asset.id] { return repository->disposeAsset(id); });
    co_await asked;
}

QCoro::Task<void> FixedAssetDetailSheet::confirmDelete()
{
    QCoro::Task<void> asked = confirmThen(
        ResponsiveContext::localized(this, u"Permanently delete this asset?"_qs,
                                     u"هل أنت متأكد من حذف هذا الأصل نهائياً؟"_qs),
        ResponsiveContext::localized(this, u"Delete"_qs, u"حذف"_qs),
        [repository = m_repository, id = m_asset.id] { return repository->remove(id); });
    co_await asked;
}

// The parameters are taken by value because the callers' temporaries end before the dialog is
// answered; the coroutine keeps its own copies, and with them whatever the write captured.
QCoro::Task<void> FixedAssetDetailSheet::confirmThen(QString message, QString title,
                                                     std::function<QCoro::Task<void>()> write)
{
    // Becomes null when the sheet is deleted, so it is tested after each wait before the sheet is
    // touched again.
    QPointer<FixedAssetDetailSheet> self(this);
    VConfirmOptions options;
    options.destructive = true;
    auto asked = VConfirmDialog::show(this, message, title, options);
    const bool confirmed = co_await asked;
    // A sheet that vanished while the question was open counts as a refusal: nothing is written.
    if (!confirmed || !self)
        co_return;
    // The write is started inside the try, so a failure before its first wait is caught as well.
    // On failure the sheet stays open and the action can be tried again.
    try {
        QCoro::Task<void> written = write();
        co_await written;
    } catch (const std::exception &e) {
        if (self)
            showFailure(e);
        co_return;
    }
    // Reached only after the write succeeded, when the copy shown here no longer matches the
    // register.
    if (self)
        VSheet::closeHolding(this);
}
