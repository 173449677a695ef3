/*
 * Keeps an amount entry down to a plain decimal text while the user types, and mirrors it with a
 * text controller in both directions. User edits go through the filter to the editor, the
 * controller and then the changed signal; controller changes go through the same filter to the
 * editor only. The frame is painted by the parent widget behind a transparent editor, and its look
 * depends on the stored error.
 */
#include "features/vouchers/ui/widgets/amount_input_field.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_text_controller.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {
constexpr int frameRadius = 16;
constexpr int frameHeight = 72;
} // namespace

QString AmountInputField::filtered(const QString &text)
{
    // Both parts are optional, so the pattern always matches, if only with nothing. A comma or a
    // non-ASCII digit ends the match: "1,234.5" gives "1". Unfinished texts such as "." or "5."
    // pass, and whoever parses the result must expect them.
    static const QRegularExpression leading(QStringLiteral("^[0-9]*(\\.[0-9]{0,2})?"));
    return leading.match(text).captured(0);
}

AmountInputField::AmountInputField(VTextController *controller, bool autofocus, QWidget *parent, const QString &label)
    : QWidget(parent), m_controller(controller), m_autofocus(autofocus)
{
    setObjectName(QStringLiteral("amountInputField"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_editor = new QLineEdit(this);
    m_editor->setObjectName(QStringLiteral("amountInput"));
    m_editor->setLayoutDirection(Qt::LeftToRight);
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setFrame(false);
    m_editor->setFixedHeight(frameHeight);
    m_editor->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_editor->setPlaceholderText(QStringLiteral("0.00"));
    m_editor->setAccessibleName(label);
    QFont font = m_editor->font();
    font.setPointSizeF(26);
    font.setBold(true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    m_editor->setFont(font);
    // The filter applies only to what is shown; the controller's own text is not rewritten here.
    m_editor->setText(filtered(controller ? controller->text() : QString()));
    column->addWidget(m_editor);

    m_errorLabel = new QLabel(this);
    m_errorLabel->setObjectName(QStringLiteral("amountError"));
    m_errorLabel->hide();
    column->addWidget(m_errorLabel);

    m_caption = new QLabel(ResponsiveContext::localized(parent, u"Amount"_qs, u"المبلغ"_qs), this);
    m_caption->setObjectName(QStringLiteral("amountCaption"));
    column->addWidget(m_caption);

    // textEdited fires for user edits but not for setText, so text set from the controller does
    // not come back as an edit.
    connect(m_editor, &QLineEdit::textEdited, this, &AmountInputField::onEdited);
    // Without a controller the field still works and reports through changed. With one, the
    // controller must outlive the field, which keeps a plain pointer to it.
    if (controller) {
        connect(controller, &VTextController::textChanged, this, [this](const QString &text) {
            // After an edit the controller echoes the same text. Skipping the equal case matters
            // because setText would move the cursor to the end.
            const QString kept = filtered(text);
            if (m_editor->text() != kept)
                m_editor->setText(kept);
        });
    }
    // Runs last because it styles the editor and both labels, which must exist by then.
    refreshColors();
}

void AmountInputField::onEdited(const QString &text)
{
    // Typing 5 after "12.34" gives "12.345", which is put back to "12.34". The editor is corrected
    // before the controller hears of it, so the echo finds both equal.
    const QString kept = filtered(text);
    if (kept != text)
        m_editor->setText(kept);
    if (m_controller)
        m_controller->setText(kept);
    emit changed(kept);
}

void AmountInputField::setErrorText(const std::optional<QString> &error)
{
    m_error = error;
    m_errorLabel->setText(error.value_or(QString()));
    // Presence decides, not content: an empty message still counts as an error and still turns the
    // frame to the error colour.
    m_errorLabel->setVisible(error.has_value());
    update();
}

void AmountInputField::refreshColors()
{
    const AppTheme &theme = AppTheme::of(this);
    const QColor ink = theme.mode.text;
    m_errorLabel->setStyleSheet(QStringLiteral("color: %1; font-size: 11px;").arg(theme.colorScheme.error.name()));
    m_caption->setStyleSheet(
        QStringLiteral("color: %1; font-size: 11px;").arg(AppColors::withOpacity(ink, 0.5).name(QColor::HexArgb)));
    m_editor->setStyleSheet(QStringLiteral("background: transparent; color: %1;").arg(ink.name()));
    // The placeholder colour comes after the style sheet, as applying a sheet can rework the
    // palette.
    QPalette palette = m_editor->palette();
    palette.setColor(QPalette::PlaceholderText, AppColors::withOpacity(ink, 0.25));
    m_editor->setPalette(palette);
    update();
}

QPen AmountInputField::framePen() const
{
    const AppTheme &theme = AppTheme::of(this);
    if (m_error)
        return QPen(theme.colorScheme.error, 2);
    return QPen(AppColors::withOpacity(theme.colorScheme.outlineVariant, 0.5), 1);
}

void AmountInputField::paintEvent(QPaintEvent *)
{
    const AppTheme &theme = AppTheme::of(this);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Only the editor is framed, not the labels below. The inset of 1 leaves room for the outer
    // half of the 2 wide error pen, which would otherwise be clipped at the widget's edge.
    const QRectF frame = QRectF(m_editor->geometry()).adjusted(1, 1, -1, -1);
    QPainterPath path;
    path.addRoundedRect(frame, frameRadius, frameRadius);
    const QColor surface = theme.colorScheme.surfaceContainerHighest.isValid()
                               ? theme.colorScheme.surfaceContainerHighest
                               : theme.colorScheme.surface;
    painter.fillPath(path, AppColors::withOpacity(surface, 0.3));
    painter.setPen(framePen());
    painter.drawPath(path);
}

void AmountInputField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // refreshColors changes only the children's palettes and styles, so it does not trigger this
    // event again.
    if (event->type() == QEvent::PaletteChange)
        refreshColors();
}

void AmountInputField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Focus is taken on the first show only; hiding and showing the field again does not pull it
    // from wherever the user has moved.
    if (m_autofocus && !m_focusedOnce) {
        m_focusedOnce = true;
        m_editor->setFocus(Qt::OtherFocusReason);
    }
}
