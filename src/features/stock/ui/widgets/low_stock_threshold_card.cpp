/*
 * Builds a settings card that shows and edits one whole-number threshold held by
 * LowStockThresholdNotifier. The two buttons and the field write through setThreshold, and the
 * notifier's changed signal brings the value back through refresh, so the card keeps no copy of
 * its own. The field is saved on Return and when it loses focus. The scope is kept by reference
 * and must outlive the card.
 */
#include "features/stock/ui/widgets/low_stock_threshold_card.h"

#include "core/app_scope.h"
#include "core/theme/app_theme.h"
#include "features/stock/providers/low_stock_threshold_notifier.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <limits>

LowStockThresholdCard::LowStockThresholdCard(AppScope &scope, QWidget *parent) : VCard(nullptr, parent), m_scope(scope)
{
    setObjectName(u"lowStockThresholdCard"_qs);
    setTitle(ResponsiveContext::localized(parent, u"Stock Settings"_qs, u"إعدادات المخزون"_qs));
    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *title = new VText(ResponsiveContext::localized(parent, u"Low Stock Threshold"_qs, u"حد المخزون المنخفض"_qs),
                            AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), body);
    column->addWidget(title);
    auto *line = new VText(ResponsiveContext::localized(
                               parent, u"Products with quantity at or below this threshold will be flagged as low stock."_qs,
                               u"المنتجات التي تكون كميتها مساوية أو أقل من هذا الحد ستُعلّم كمخزون منخفض."_qs),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), body);
    line->setMaxLines(3);
    column->addWidget(line);

    auto *row = new QHBoxLayout;
    row->setSpacing(8);
    m_minus = new VIconButton(VIcons::arrowDown, ResponsiveContext::localized(parent, u"Decrease"_qs, u"إنقاص"_qs),
                              VButtonVariant::outlined, body);
    m_minus->setObjectName(u"lowStockThresholdMinus"_qs);
    m_minus->setOnPressed([this] {
        auto &threshold = m_scope.service<LowStockThresholdNotifier>();
        // Guards the lower bound apart from the button's enabled state: 2 goes down to 1, and 1
        // stays as it is.
        if (threshold.value() > 1)
            threshold.setThreshold(threshold.value() - 1);
    });
    m_field = new QLineEdit(body);
    m_field->setObjectName(u"lowStockThresholdField"_qs);
    m_field->setFixedWidth(80);
    m_field->setAlignment(Qt::AlignCenter);
    m_field->setLayoutDirection(Qt::LeftToRight);
    m_field->setInputMethodHints(Qt::ImhDigitsOnly);
    // Nine digits at most keep typed values at 999999999 or less, within the range of int. An
    // empty field is allowed while typing and is sorted out in persistField.
    m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(u"[0-9]{0,9}"_qs), m_field));
    // Lets eventFilter see the field lose focus, which returnPressed does not report.
    m_field->installEventFilter(this);
    connect(m_field, &QLineEdit::returnPressed, this, &LowStockThresholdCard::persistField);
    m_plus = new VIconButton(VIcons::plus, ResponsiveContext::localized(parent, u"Increase"_qs, u"زيادة"_qs),
                             VButtonVariant::outlined, body);
    m_plus->setObjectName(u"lowStockThresholdPlus"_qs);
    m_plus->setOnPressed([this] {
        auto &threshold = m_scope.service<LowStockThresholdNotifier>();
        threshold.setThreshold(threshold.value() + 1);
    });
    row->addWidget(m_minus);
    row->addWidget(m_field);
    row->addWidget(m_plus);
    row->addStretch(1);
    column->addLayout(row);
    setChild(body);
    setPadding(QMargins(16, 14, 16, 14));

    connect(&scope.service<LowStockThresholdNotifier>(), &LowStockThresholdNotifier::changed, this,
            &LowStockThresholdCard::refresh);
    // The signal tells only of later changes, so the first value is fetched here. The field and
    // the minus button must exist by now, as refresh uses both.
    refresh();
}

void LowStockThresholdCard::refresh()
{
    const int value = m_scope.service<LowStockThresholdNotifier>().value();
    // setText moves the cursor to the end, so it is skipped when the text already matches. An
    // entry such as "007" differs from "7" and is rewritten.
    if (m_field->text() != QString::number(value))
        m_field->setText(QString::number(value));
    m_minus->setEnabled(value > 1);
}

void LowStockThresholdCard::persistField()
{
    bool ok = false;
    // Empty text leaves ok false and is not saved. Reading into 64 bits lets the range be checked
    // before the cast to int; 0 is turned away too.
    const qint64 value = m_field->text().trimmed().toLongLong(&ok);
    if (ok && value > 0 && value <= std::numeric_limits<int>::max())
        m_scope.service<LowStockThresholdNotifier>().setThreshold(int(value));
    // What was not saved gives way to the stored threshold.
    refresh();
}

bool LowStockThresholdCard::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes on to the base class, and the field handles its
    // own loss of focus.
    if (watched == m_field && event->type() == QEvent::FocusOut)
        persistField();
    return VCard::eventFilter(watched, event);
}
