/*
 * Builds one card for a sync log entry: an icon, a title, a line with direction and time, a status
 * badge and, for a failed entry, the error and a retry button. The constructor lays everything out
 * once from the entry, language and time it is given, so a changed entry or a newer "ago" text
 * needs a new tile. The entry is kept because painting checks its status again to tint failed
 * cards. Retrying itself is left to the callback passed in.
 */
#include "features/settings/ui/widgets/sync_item_tile.h"

#include "core/sync/sync_error_classifier.h"
#include "core/theme/app_theme.h"
#include "features/settings/data/sync_log_texts.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_status_badge.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// Maps the queue's status text to a badge; a text not listed here counts as pending.
VBadgeStatus badgeOf(const QString &status)
{
    if (status == u"completed")
        return VBadgeStatus::synced;
    if (status == u"failed")
        return VBadgeStatus::failed;
    if (status == u"in_progress")
        return VBadgeStatus::processing;
    return VBadgeStatus::pending;
}

// The error container of the mode: the scheme's own is the light one in both.
QColor errorTint(const QWidget *widget)
{
    return AppColors::pick(AppTheme::brightnessOf(widget), AppColors::dangerSoft, AppColors::dangerSoftDark);
}

// The failure in the user's words on an error-tinted box.
class ErrorBox : public QWidget
{
public:
    explicit ErrorBox(QWidget *parent) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath box;
        box.addRoundedRect(QRectF(rect()), 8, 8);
        painter.fillPath(box, errorTint(this));
    }
};

} // namespace

SyncItemTile::SyncItemTile(const SyncLogEntry &entry, bool arabic, const DateTime &now, std::function<void()> onRetry,
                           QWidget *parent)
    : VCard(nullptr, parent), m_entry(entry)
{
    setObjectName(QStringLiteral("syncItemTile"));
    // The widgets inside inherit this direction, so in Arabic the icon moves to the right and the
    // badge to the left without separate layouts.
    setLayoutDirection(arabic ? Qt::RightToLeft : Qt::LeftToRight);
    setPadding(QMargins(14, 12, 14, 12));
    const bool failed = entry.status == u"failed";
    if (failed)
        setBorderColor(AppColors::withOpacity(AppTheme::of(this).colorScheme.error, 0.35));
    const AppColorScheme &colors = AppTheme::of(this).colorScheme;

    auto *body = new QWidget(this);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto *header = new QHBoxLayout;
    header->setSpacing(10);
    auto *icon = new QLabel(SyncErrorClassifier::entityIcon(entry.entityType), body);
    icon->setObjectName(QStringLiteral("syncItemIcon"));
    // Stops QLabel from guessing the format and reading the text as rich text.
    icon->setTextFormat(Qt::PlainText);
    QFont iconFont = icon->font();
    iconFont.setPixelSize(26);
    icon->setFont(iconFont);
    header->addWidget(icon, 0, Qt::AlignTop);

    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *title = new VText(SyncLogTexts::title(entry, arabic),
                            AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}).withWeight(600), body);
    title->setObjectName(QStringLiteral("syncItemTitle"));
    title->setMaxLines(1);
    title->setOverflow(Qt::ElideRight);
    texts->addWidget(title);

    auto *meta = new QHBoxLayout;
    meta->setSpacing(4);
    const bool pull = entry.direction == u"pull";
    auto *direction = new VIcon(pull ? VIcons::download : VIcons::upload, 14, body);
    direction->setObjectName(pull ? QStringLiteral("syncItemPull") : QStringLiteral("syncItemPush"));
    meta->addWidget(direction);
    // A pull that brought 12 items reads "12 items · " and then the time. The separator belongs to
    // the items text, so a push or an empty pull shows the time alone with no stray dot.
    if (pull && entry.count > 0) {
        auto *count = new VText(QString::number(entry.count),
                                AppTextStyle::fromMetrics(AppTypeScale::bodySmall, colors.primary).withWeight(600), body);
        count->setObjectName(QStringLiteral("syncItemCount"));
        meta->addWidget(count);
        auto *items = new VText(arabic ? u" عنصر · "_qs : u" items · "_qs,
                                AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body);
        items->setThemedColor(AppColors::muted, AppColors::darkInk2);
        meta->addWidget(items);
    }
    auto *time = new VText(SyncLogTexts::timeAgo(entry.timestamp, now, arabic),
                           AppTextStyle::fromMetrics(AppTypeScale::bodySmall, {}), body);
    time->setObjectName(QStringLiteral("syncItemTime"));
    time->setThemedColor(AppColors::muted, AppColors::darkInk2);
    meta->addWidget(time);
    // Takes up the spare width so the icon, count and time stay together at the leading edge.
    meta->addStretch(1);
    texts->addLayout(meta);
    header->addLayout(texts, 1);

    auto *badge = new VStatusBadge(SyncLogTexts::statusLabel(entry.status, arabic), badgeOf(entry.status),
                                   std::nullopt, body);
    badge->setObjectName(QStringLiteral("syncItemStatus"));
    header->addWidget(badge, 0, Qt::AlignTop);
    column->addLayout(header);

    // Both conditions count: a message on an entry that is not failed stays hidden, and a failure
    // without a message gets no empty box.
    if (failed && entry.errorMessage) {
        auto *box = new ErrorBox(body);
        box->setObjectName(QStringLiteral("syncItemErrorBox"));
        auto *lines = new QVBoxLayout(box);
        lines->setContentsMargins(10, 8, 10, 8);
        lines->setSpacing(4);
        auto *error = new VText(SyncLogTexts::friendlyError(*entry.errorMessage, arabic),
                                AppTextStyle::fromMetrics(AppTypeScale::bodySmall, colors.error), box);
        error->setObjectName(QStringLiteral("syncItemError"));
        // Long errors are cut with an ellipsis after three lines, which limits how tall a card can
        // grow.
        error->setMaxLines(3);
        error->setOverflow(Qt::ElideRight);
        lines->addWidget(error);
        // Shown from the first retry on, as the count over the limit: a count of 2 gives "2/"
        // followed by retryLimit. At 0 the line is left out.
        if (entry.retryCount > 0) {
            auto *retries = new VText((arabic ? u"المحاولات: "_qs : u"Retries: "_qs) + QString::number(entry.retryCount)
                                          + u'/' + QString::number(retryLimit),
                                      AppTextStyle::fromMetrics(AppTypeScale::labelSmall, colors.error), box);
            retries->setObjectName(QStringLiteral("syncItemRetries"));
            lines->addWidget(retries);
        }
        column->addWidget(box);
    }

    // The callback's owner finds the queue row by entity id, so a failure without one gets no
    // button. An empty callback also hides it, which is how a list shows failed cards without
    // offering a retry.
    if (onRetry && failed && entry.entityId && !entry.entityId->isEmpty()) {
        m_retry = new VButton(arabic ? u"إعادة المحاولة"_qs : u"Retry"_qs, VButtonVariant::ghost, VButtonSize::sm, body);
        m_retry->setObjectName(QStringLiteral("syncItemRetry"));
        m_retry->setDsIcon(VIcons::sync);
        // The callback is moved away here, so it must not be tested or called after this line.
        m_retry->setOnPressed(std::move(onRetry));
        // Trailing follows the layout direction: right in English, left in Arabic.
        column->addWidget(m_retry, 0, Qt::AlignTrailing);
    }
    // The card base was constructed with no child because the body is built here; it is handed
    // over once complete.
    setChild(body);
}

void SyncItemTile::paintEvent(QPaintEvent *event)
{
    // The base paints the card first and the tint goes over it. Qt paints child widgets after
    // their parent, so the texts and the badge stay on top untinted.
    VCard::paintEvent(event);
    if (m_entry.status != u"failed")
        return;
    // A failed change stands out from the plain cards around it.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // Inset by one pixel on each side to leave the card's edge uncovered: a tile of 300 by 80 gets
    // a tint of 298 by 78.
    box.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 13, 13);
    // At 0.3 opacity the card's own background still shows through, which keeps the error box
    // inside distinct, as that uses the same colour at full strength.
    painter.fillPath(box, AppColors::withOpacity(errorTint(this), 0.3));
}
