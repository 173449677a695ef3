/*
 * Asks a yes-or-no question in an overlay on the window and delivers one answer. open() builds and
 * presents the dialog, and show() wraps it in a coroutine that waits on the future of m_promise.
 * finish() gives the answer, and the destructor answers false when none was given; m_answered
 * keeps the two from answering twice. The event filter lets Enter in an embedded form stand for
 * the confirm button.
 */
#include "shared/widgets/v_confirm_dialog.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_dialog_card.h"
#include "shared/widgets/v_text.h"

#include <QApplication>
#include <QBoxLayout>
#include <QCoroFuture>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPromise>
#include <QScrollArea>

#include <algorithm>

namespace {

constexpr int maxWidth = 440;
constexpr int padding = 28;
constexpr int tileHeight = 52;
constexpr qreal tileRadius = 12;
constexpr int tileIcon = 24;
constexpr int tileGap = 14;
constexpr int titleGap = 6;
constexpr int buttonsGap = 20;
constexpr int betweenButtons = 10;

// The tinted band above the title holding the dialog's icon.
class IconTile : public QWidget
{
public:
    // The tile takes the confirm button's own colour when it has one.
    IconTile(VIconData icon, bool destructive, std::optional<QColor> tint, QWidget *parent)
        : QWidget(parent), m_icon(icon), m_ink(tint.value_or(destructive ? AppColors::danger : AppColors::accentDeep)),
          m_fill(tint          ? AppColors::withOpacity(*tint, 0.12)
                 : destructive ? AppColors::dangerSoft
                               : AppColors::accentSoft)
    {
        setFixedHeight(tileHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), tileRadius, tileRadius);
        painter.fillPath(path, m_fill);
        QRectF glyph(0, 0, tileIcon, tileIcon);
        // In a tile 384 wide and 52 high the glyph lands at 180 to 204 across and 14 to 38 down.
        glyph.moveCenter(QRectF(rect()).center());
        VIcons::paint(painter, m_icon, glyph, m_ink);
    }

private:
    VIconData m_icon;
    // A tint wins over the destructive flag: the glyph takes it in full and the band at 0.12
    // opacity.
    QColor m_ink;
    QColor m_fill;
};

} // namespace

QCoro::Task<bool> VConfirmDialog::show(QWidget *context, const QString &message, const QString &title,
                                       VConfirmOptions options)
{
    VConfirmDialog *dialog = open(context, message, title, options);
    // No context means no window to ask in, which counts as a refusal.
    if (!dialog)
        co_return false;
    // The promise outlives the dialog, so the answer arrives even when the window closes first.
    const QFuture<bool> answer = dialog->m_promise->future();
    // The dialog may be destroyed during the wait, and the strings passed by reference may be gone
    // as well, so nothing after this point may use them; the future is enough.
    co_return co_await answer;
}

VConfirmDialog *VConfirmDialog::open(QWidget *context, const QString &message, const QString &title,
                                     const VConfirmOptions &options)
{
    if (!context)
        return nullptr;
    auto *dialog = new VConfirmDialog(context->window(), message, title, options);
    // The constructor has already run build(), so m_cancel exists here. Cancel is the default
    // choice for the focus, and the options can name another widget.
    dialog->present(options.initialFocus ? options.initialFocus : dialog->m_cancel);
    return dialog;
}

VConfirmDialog::VConfirmDialog(QWidget *window, const QString &message, const QString &title,
                               const VConfirmOptions &options)
    : VModalOverlay(window, maxWidth), m_message(message), m_title(title), m_options(options),
      m_promise(std::make_shared<QPromise<bool>>())
{
    m_promise->start();
    setObjectName(QStringLiteral("confirmDialog"));
    build();
    place();
}

VConfirmDialog::~VConfirmDialog()
{
    // Reached unanswered when the dialog is destroyed from outside, for example with its window.
    // Without a result here a caller waiting in show() would not get its false. finish() is no
    // substitute, as it would also call leave() and emit a signal from an object being destroyed.
    if (!m_answered) {
        m_answered = true;
        m_promise->addResult(false);
        m_promise->finish();
    }
}

QString VConfirmDialog::defaultConfirmLabel()
{
    const AppLocalizations *l10n = AppLocalizations::of();
    // The condition groups as (no localizations or English), so the English caption is also the
    // fallback when none are loaded.
    return !l10n || l10n->isEnglish() ? QStringLiteral("Confirm") : QStringLiteral("تأكيد");
}

QString VConfirmDialog::defaultCancelLabel()
{
    const AppLocalizations *l10n = AppLocalizations::of();
    return l10n ? l10n->cancel() : QStringLiteral("Cancel");
}

void VConfirmDialog::build()
{
    auto *card = new VDialogCard(this);
    setPanel(card);
    card->setObjectName(QStringLiteral("confirmDialogPanel"));
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(padding, padding, padding, padding);
    column->setSpacing(0);

    // All but the buttons scrolls when the window is too short for the whole dialog.
    auto *body = new QWidget(card);
    auto *text = new QVBoxLayout(body);
    text->setContentsMargins(0, 0, 0, 0);
    text->setSpacing(0);
    if (m_options.dsIcon) {
        text->addWidget(new IconTile(*m_options.dsIcon, m_options.destructive, m_options.confirmColor, body));
        text->addSpacing(tileGap);
    }

    auto *title = new VText(m_title, AppTextStyle::sans(18, 700).withLineHeight(1.35), body);
    title->setObjectName(QStringLiteral("confirmDialogTitle"));
    title->setThemedColor(AppColors::ink, AppColors::paper2);
    title->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    text->addWidget(title);
    text->addSpacing(titleGap);

    auto *message = new VText(m_message, AppTextStyle::sans(13, 400).withLineHeight(1.6), body);
    message->setObjectName(QStringLiteral("confirmDialogMessage"));
    message->setThemedColor(AppColors::ink2, AppColors::darkInk2);
    message->setAlignment(m_options.centredMessage ? Qt::AlignHCenter | Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop);
    text->addWidget(message);
    // The hidden label takes no room in the layout, but the spacing added after the title stays.
    if (m_message.isEmpty())
        message->hide();
    if (m_options.content) {
        // The title's own gap of 6 is already in place, so a second one is added just when a
        // message stands between: the content sits 6 below whichever text comes last.
        if (!m_message.isEmpty())
            text->addSpacing(titleGap);
        // The dialog takes the content over: as a child of the body it is deleted along with it.
        m_options.content->setParent(body);
        text->addWidget(m_options.content);
    }
    // The stretch gives the scrolling part the spare height and makes it the one to shrink, while
    // the buttons below keep their height.
    column->addWidget(card->scrolling(body), 1);
    column->addSpacing(buttonsGap);

    m_cancel = new VButton(m_options.cancelLabel.value_or(defaultCancelLabel()), VButtonVariant::outlined,
                           VButtonSize::md, card);
    m_cancel->setObjectName(QStringLiteral("confirmDialogCancel"));
    m_cancel->setOnPressed([this] { cancel(); });
    m_confirm =
        new VButton(m_options.confirmLabel.value_or(defaultConfirmLabel()),
                    m_options.destructive ? VButtonVariant::danger : VButtonVariant::primary, VButtonSize::md, card);
    m_confirm->setObjectName(QStringLiteral("confirmDialogConfirm"));
    // Set after construction, so an explicit colour is applied on top of the variant chosen by the
    // destructive flag.
    if (m_options.confirmColor)
        m_confirm->setColor(m_options.confirmColor);
    m_confirm->setOnPressed([this] { confirm(); });

    // The two buttons share the width one part to two, whatever their captions.
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(betweenButtons);
    for (VButton *button : {m_cancel, m_confirm}) {
        button->setFullWidth(true);
        // Ignored drops the caption widths from the sum, leaving the stretch factors to decide: of
        // 384 inside the padding, 374 remain after the gap, about 125 for cancel and 249 for
        // confirm.
        button->setSizePolicy(QSizePolicy::Ignored, button->sizePolicy().verticalPolicy());
    }
    buttons->addWidget(m_cancel, 1);
    buttons->addWidget(m_confirm, 2);
    column->addLayout(buttons);
}

void VConfirmDialog::finish(bool confirmed)
{
    if (m_answered)
        return;
    // Raised before anything else runs, because finishing the promise, leaving and the signal can
    // all lead to other code; a second answer arriving from there, or from another click, returns
    // at the check above. The destructor sees the flag too and adds no second result.
    m_answered = true;
    m_promise->addResult(confirmed);
    m_promise->finish();
    leave();
    emit answered(confirmed);
}

bool VConfirmDialog::isInForm(const QObject *object) const
{
    // Without embedded content there is no form, and Enter stays with the focused widget. The
    // widget-type test also makes the cast below valid.
    if (!m_options.content || !object || !object->isWidgetType())
        return false;
    // A text area keeps its Enter for new lines.
    if (object->inherits("QTextEdit") || object->inherits("QPlainTextEdit"))
        return false;
    // An open list of a choice in the form is a window of its own and keeps its Enter too.
    const auto *widget = static_cast<const QWidget *>(object);
    if (widget->window() != window())
        return false;
    return widget == m_options.content || m_options.content->isAncestorOf(widget);
}

bool VConfirmDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && isInForm(watched)) {
        // Enter in the form under the message answers as the confirm button does, check included.
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            confirm();
            // The key press stops here, so the field does not act on the same Enter as well; other
            // keys go on to the base class.
            return true;
        }
    }
    return VModalOverlay::eventFilter(watched, event);
}
