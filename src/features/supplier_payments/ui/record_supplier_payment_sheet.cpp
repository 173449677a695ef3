#include "features/supplier_payments/ui/record_supplier_payment_sheet.h"

#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_sheet.h"
#include "shared/widgets/v_text.h"

#include <QCoroFuture>
#include <QFuture>
#include <QLabel>
#include <QPromise>
#include <QVBoxLayout>

#include <memory>

RecordSupplierPaymentSheet::RecordSupplierPaymentSheet(QString supplierId, QWidget *parent)
    : QWidget(parent), m_supplierId(std::move(supplierId))
{
    setObjectName(QStringLiteral("recordSupplierPaymentSheet"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 8, 24, 16);
    column->setSpacing(16);
    auto *icon = new QLabel(this);
    icon->setPixmap(VIcon::toIcon(VIcons::cash, AppColors::warn).pixmap(40, 40));
    icon->setAlignment(Qt::AlignCenter);
    column->addWidget(icon);
    auto *message = new VText(ResponsiveContext::localized(parent, u"Supplier payments are not available yet"_qs,
                                                           u"تسديد الموردين غير متاح بعد"_qs),
                              AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), this);
    message->setObjectName(QStringLiteral("supplierPaymentUnavailable"));
    message->setAlignment(Qt::AlignCenter);
    column->addWidget(message);
    m_close = new VButton(ResponsiveContext::localized(parent, u"Close"_qs, u"إغلاق"_qs), VButtonVariant::outlined,
                          VButtonSize::md, this);
    m_close->setObjectName(QStringLiteral("supplierPaymentClose"));
    m_close->setFullWidth(true);
    m_close->setOnPressed([this] { VSheet::closeHolding(this); });
    column->addWidget(m_close);
}

QCoro::Task<std::optional<QString>> showRecordSupplierPaymentSheet(QWidget *context, QString supplierId,
                                                                   std::optional<QString>, std::optional<double>,
                                                                   std::optional<double>)
{
    if (!context)
        co_return std::nullopt;
    auto *sheet = new RecordSupplierPaymentSheet(std::move(supplierId), context->window());
    VSheet *host = VSheet::open(context, sheet);
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    auto answer = [promise] {
        if (promise->future().isFinished())
            return;
        // Nothing can be recorded here yet.
        promise->addResult(std::nullopt);
        promise->finish();
    };
    QObject::connect(host, &VSheet::closed, host, answer);
    QObject::connect(host, &QObject::destroyed, answer);
    const QFuture<std::optional<QString>> closed = promise->future();
    co_return co_await closed;
}
