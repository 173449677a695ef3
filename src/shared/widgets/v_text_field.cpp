/*
 * Builds a form field from a caption row, an outlined frame around the input, and an error line
 * below. The input is either a QLineEdit or a QPlainTextEdit; rebuildEditor() replaces it whenever
 * a setter changes the answer of wantsPlainEditor(). The text lives in that editor and is kept in
 * step with the caller's controller by the binding. Settings are stored in members as well as
 * applied, because a new editor has to be given them again. The refresh methods carry theme,
 * direction, input hints and error state from those members to the child widgets.
 */
#include "shared/widgets/v_text_field.h"

#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon_source.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_binding.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field_addon.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QTextOption>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int labelGap = 6;
constexpr int errorGap = 4;
constexpr qreal inputFontSize = 14;
// A factor on the font size: 14 * 1.6 gives lines of 22.4, unless the font itself is taller.
constexpr qreal inputLineHeight = 1.6;
constexpr int prefixIconEdge = 18;
// Between the prefix icon and the text.
constexpr int prefixGap = 10;
constexpr qreal errorFontSize = 11;
constexpr int errorWeight = 500;
constexpr qreal errorLineHeight = 1.3;
// A longer message is cut with an ellipsis, which is VText's default overflow.
constexpr int errorMaxLines = 2;

AppTextStyle captionStyle()
{
    return AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted);
}

// Carries no colour: the constructor gives the error label a light and a dark one, so that it
// follows the theme.
AppTextStyle errorStyle()
{
    return AppTextStyle::sans(errorFontSize, errorWeight).withLineHeight(errorLineHeight);
}

// Writes the colour as #AARRGGBB, so that a translucent colour keeps its alpha in the style sheet.
QString cssColor(const QColor &color)
{
    return color.name(QColor::HexArgb);
}

// The height of one line of text in `font`: the design's line height, or the font's own when
// its glyphs need more, so no script is clipped.
qreal lineHeightOf(const QFont &font, qreal size, qreal factor)
{
    // At size 14 and factor 1.6, a font 19 high gets 22.4, while one 26 high gets its full 26.
    return std::max(QFontMetricsF(font).height(), size * factor);
}
} // namespace

// The outlined box around the input: the card fill and a 1.5 outline in the border colour, the
// accent while the input has the focus and the error colour while there is an error.
class VTextField::Frame : public QWidget
{
public:
    explicit Frame(VTextField *owner) : QWidget(owner), m_owner(owner)
    {
        setObjectName(QStringLiteral("textFieldFrame"));
    }

    // The error is tested before the focus, so a field with an error keeps the error colour while
    // the user types in it.
    QColor outlineColor() const
    {
        const AppTheme &theme = AppTheme::of(this);
        if (m_owner->m_error)
            return theme.mode.error;
        // The frame is created before the first editor, so there may be no input yet.
        const QWidget *input = m_owner->input();
        if (input && input->hasFocus())
            return AppColors::accent;
        return theme.mode.border;
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const AppTheme &theme = AppTheme::of(this);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A pen is centred on its path, so the path moves in by half the stroke to keep the
        // outline inside the widget. An outline of 1.5 needs an inset of 0.75; without it the
        // outer half would be clipped.
        const qreal inset = AppStroke::fieldOutline / 2;
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), AppRadius::control,
                             AppRadius::control);
        // Filled before the outline is drawn, or the fill would cover the inner half of the
        // stroke.
        painter.fillPath(shape, theme.mode.card);
        painter.setPen(QPen(outlineColor(), AppStroke::fieldOutline));
        painter.drawPath(shape);
    }

    void mousePressEvent(QMouseEvent *event) override
    {
        // A click on the padding around the text still puts the cursor in the input.
        if (QWidget *input = m_owner->input())
            input->setFocus(Qt::MouseFocusReason);
        QWidget::mousePressEvent(event);
    }

private:
    VTextField *m_owner;
};

namespace {
// A field without a caption (its caption stands beside it, or a hint says it all) gives the
// caption's line and the gap under it back to the form. The line is the layout's first item,
// the gap its second.
void showCaption(QVBoxLayout *layout, VText *caption, bool shown)
{
    caption->setVisible(shown);
    if (QSpacerItem *gap = layout->itemAt(1) ? layout->itemAt(1)->spacerItem() : nullptr)
        gap->changeSize(0, shown ? labelGap : 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
    // A spacer's new size takes effect only once its layout is told to recompute.
    layout->invalidate();
}
} // namespace

// The order of the steps matters. The caption row and its gap must be the first two layout items
// for showCaption(), and the prefix must already be in the frame before rebuildEditor() inserts
// the input at index 1. Widgets created without a parent get this field as theirs through the
// layout.
VTextField::VTextField(const QString &label, VTextController *controller, QWidget *parent)
    : QWidget(parent), m_layout(new QVBoxLayout(this)), m_label(new VText(label, captionStyle())),
      m_requiredMark(new VText(QStringLiteral(" *"), captionStyle().withColor(AppColors::danger))),
      m_frame(new Frame(this)), m_frameLayout(new QHBoxLayout(m_frame)), m_prefix(new QLabel(m_frame)),
      m_errorLabel(new VText(QString(), errorStyle())), m_binding(new VTextBinding(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);

    auto *labelRow = new QHBoxLayout;
    labelRow->setContentsMargins(0, 0, 0, 0);
    labelRow->setSpacing(0);
    m_label->setObjectName(QStringLiteral("textFieldLabel"));
    m_requiredMark->setObjectName(QStringLiteral("textFieldRequiredMark"));
    m_errorLabel->setObjectName(QStringLiteral("textFieldError"));
    m_errorLabel->setThemedColor(AppColors::danger, AppColors::dangerDark);
    m_errorLabel->setMaxLines(errorMaxLines);
    m_errorLabel->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The caption keeps to its own width so the asterisk sits right after it; on a narrow form
    // it may still wrap.
    m_label->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    m_requiredMark->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    labelRow->addWidget(m_label);
    labelRow->addWidget(m_requiredMark);
    labelRow->addStretch(1);
    m_requiredMark->hide();
    m_layout->addLayout(labelRow);
    m_layout->addSpacing(labelGap);
    // Called only after the caption row has joined the field's layout, which gives the label its
    // parent. Shown earlier, it would open as a window of its own.
    showCaption(m_layout, m_label, !label.isEmpty());

    m_frameLayout->setContentsMargins(AppSizes::fieldPaddingX, AppSizes::fieldPaddingY, AppSizes::fieldPaddingX,
                                      AppSizes::fieldPaddingY);
    m_frameLayout->setSpacing(0);
    m_prefix->setObjectName(QStringLiteral("textFieldPrefixIcon"));
    // The gap is part of the label's width, 18 + 10 = 28, because the frame layout has no spacing;
    // hiding the prefix therefore removes the gap as well.
    m_prefix->setFixedSize(prefixIconEdge + prefixGap, prefixIconEdge);
    m_prefix->hide();
    m_frameLayout->addWidget(m_prefix);
    m_layout->addWidget(m_frame);

    m_errorLabel->hide();
    // This gap is there whether or not an error is shown; only the label below it appears and
    // disappears.
    m_layout->addSpacing(errorGap);
    m_layout->addWidget(m_errorLabel);

    // As high as its parts, however much room the form leaves.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(m_binding, &VTextBinding::edited, this, &VTextField::changed);
    // Set before the editor exists; attaching the editor in rebuildEditor() then copies the
    // controller's text into it.
    m_binding->setController(controller);
    rebuildEditor();
    setAccessibleName(label);
    refreshColors();
}

bool VTextField::isLeftToRightKind(VKeyboardType type)
{
    switch (type) {
    case VKeyboardType::number:
    case VKeyboardType::decimal:
    case VKeyboardType::signedDecimal:
    case VKeyboardType::phone:
    // Host names and addresses read left to right in both languages too.
    case VKeyboardType::url:
        return true;
    case VKeyboardType::text:
    case VKeyboardType::emailAddress:
        return false;
    }
    // Reached only by a value outside the enum. With no default case above, a compiler can warn
    // when a new keyboard type is not handled.
    return false;
}

QString VTextField::label() const
{
    return m_label->text();
}

void VTextField::setLabel(const QString &label)
{
    m_label->setText(label);
    showCaption(m_layout, m_label, !label.isEmpty());
    setAccessibleName(label);
    // The name is set on the input too, since that is the widget that holds the focus.
    if (QWidget *editor = input())
        editor->setAccessibleName(label);
}

VTextController *VTextField::controller() const
{
    return m_binding->controller();
}

void VTextField::setController(VTextController *controller)
{
    m_binding->setController(controller);
}

QString VTextField::text() const
{
    // Read from the editor, so it also works for a field without a controller.
    return m_binding->editorText();
}

QWidget *VTextField::input() const
{
    if (m_line)
        return m_line;
    return m_plain;
}

// Replaces the input with one of the kind now wanted and carries over the text, the focus, the
// hint, the input hints and the colours. A setting kept only on the old editor would be lost here,
// so a new one needs a member and a line in this method.
void VTextField::rebuildEditor()
{
    const bool hadFocus = input() && input()->hasFocus();
    // Focus and text must be read before the deletes, as they go with the old editor.
    const QString current = m_binding->editorText();
    delete m_line;
    delete m_plain;
    m_line = nullptr;
    m_plain = nullptr;

    QWidget *editor = nullptr;
    if (wantsPlainEditor()) {
        m_plain = new QPlainTextEdit(m_frame);
        m_plain->setFrameShape(QFrame::NoFrame);
        // Tab moves on to the next field, as it does from a one-line input, instead of typing a
        // tab character.
        m_plain->setTabChangesFocus(true);
        m_plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // A box a few lines high has no room for a bar's arrows; the text still scrolls by the
        // caret and the wheel.
        m_plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // The document's own margin would shift the text from the frame's padding and take room
        // from the height that refreshColors() computes for the lines.
        m_plain->document()->setDocumentMargin(0);
        // Filled before attaching, so restoring the text is not reported as an edit. If the
        // controller holds a different text, attach() lets the controller win.
        m_plain->setPlainText(current);
        alignPlainText();
        m_binding->attach(m_plain);
        editor = m_plain;
    } else {
        m_line = new QLineEdit(m_frame);
        m_line->setFrame(false);
        m_line->setTextMargins(0, 0, 0, 0);
        m_line->setText(current);
        m_line->setEchoMode(m_obscure ? QLineEdit::Password : QLineEdit::Normal);
        // Only the one-line input submits; in the plain editor Return starts a new line.
        connect(m_line, &QLineEdit::returnPressed, this, &VTextField::onReturnPressed);
        m_binding->attach(m_line);
        editor = m_line;
    }
    editor->setObjectName(QStringLiteral("textFieldInput"));
    editor->setAccessibleName(label());
    // Lets eventFilter() see the input's focus and direction changes.
    editor->installEventFilter(this);
    // The prefix icon comes first; addon and suffix stay after the input.
    m_frameLayout->insertWidget(1, editor, 1);
    // Focus given to the field goes to the input. The proxy has to be set again for each new
    // editor.
    setFocusProxy(editor);
    setHint(m_hint);
    refreshInputHints();
    refreshColors();
    if (hadFocus)
        editor->setFocus();
}

void VTextField::setHint(const std::optional<QString> &hint)
{
    // Kept so that rebuildEditor() can give it to the next editor; no hint clears the placeholder.
    m_hint = hint;
    if (m_line)
        m_line->setPlaceholderText(hint.value_or(QString()));
    if (m_plain)
        m_plain->setPlaceholderText(hint.value_or(QString()));
}

void VTextField::setPrefixIcon(const QIcon &icon)
{
    m_prefixIcon = icon;
    // Icon and text share one label, which stays visible while either is set. refreshColors()
    // looks at the icon first, so the icon is drawn when both are present.
    m_prefix->setVisible(!icon.isNull() || !m_prefixText.isEmpty());
    refreshColors();
}

void VTextField::setPrefixText(const QString &text)
{
    m_prefixText = text;
    m_prefix->setVisible(!m_prefixIcon.isNull() || !text.isEmpty());
    refreshColors();
}

void VTextField::setSuffixWidget(QWidget *suffix)
{
    // Setting the same widget again must stop here, or the delete below would destroy the widget
    // that is about to be used.
    if (suffix == m_suffix)
        return;
    // The field owns its suffix: the previous one is deleted, and passing null just removes it.
    delete m_suffix;
    m_suffix = suffix;
    if (suffix)
        m_frameLayout->addWidget(suffix, 0, Qt::AlignVCenter);
}

void VTextField::setAddon(VTextFieldAddon *addon)
{
    if (addon == m_addon)
        return;
    // The old addon is deleted, as with the suffix. With the prefix at 0 and the input at 1, the
    // new one goes in at 2 and moves a suffix on to 3.
    delete m_addon;
    m_addon = addon;
    if (!addon)
        return;
    // Right after the input, before any suffix widget.
    m_frameLayout->insertWidget(m_frameLayout->indexOf(input()) + 1, addon, 0, Qt::AlignVCenter);
}

void VTextField::setObscureText(bool obscure)
{
    if (obscure == m_obscure)
        return;
    // Asked before the member changes, so the two answers can be compared. The editor is rebuilt
    // only when its kind changes; otherwise switching the echo mode is enough and the cursor stays
    // where it is.
    const bool plainBefore = wantsPlainEditor();
    m_obscure = obscure;
    if (plainBefore != wantsPlainEditor())
        rebuildEditor();
    else if (m_line)
        m_line->setEchoMode(obscure ? QLineEdit::Password : QLineEdit::Normal);
    refreshInputHints();
}

void VTextField::setKeyboardType(VKeyboardType type)
{
    m_keyboardType = type;
    refreshInputHints();
    refreshDirection();
}

void VTextField::setMaxLines(int lines)
{
    const bool plainBefore = wantsPlainEditor();
    // Zero and negative values count as one line. When the editor's kind stays the same,
    // refreshColors() still has to run, because it sets the input's height from this number.
    m_maxLines = std::max(1, lines);
    if (plainBefore != wantsPlainEditor())
        rebuildEditor();
    else
        refreshColors();
}

void VTextField::setRequired(bool required)
{
    // Only the asterisk depends on this: validate() asks the validator alone, so a required field
    // needs a validator that rejects empty text.
    m_required = required;
    m_requiredMark->setVisible(required);
}

bool VTextField::validate()
{
    // Without a validator the field passes, and an error set earlier through setErrorText() is
    // cleared.
    setErrorText(m_validator ? m_validator(text()) : std::nullopt);
    return !m_error;
}

void VTextField::setErrorText(const std::optional<QString> &error)
{
    m_error = error;
    refreshErrorLabel();
    // The outline colour depends on the error and is read while painting, so the frame has to be
    // repainted.
    m_frame->update();
}

void VTextField::refreshErrorLabel()
{
    m_errorLabel->setText(m_error.value_or(QString()));
    // An empty message still counts as an error: the label is shown without text and the outline
    // takes the error colour. Only nullopt clears it.
    m_errorLabel->setVisible(m_error.has_value());
    setAccessibleDescription(m_error.value_or(QString()));
    if (QWidget *editor = input())
        editor->setAccessibleDescription(m_error.value_or(QString()));
}

// Hints guide input methods such as on-screen keyboards; they don't filter what a hardware
// keyboard types, so checking the value remains the validator's task.
void VTextField::refreshInputHints()
{
    Qt::InputMethodHints hints = Qt::ImhNone;
    switch (m_keyboardType) {
    case VKeyboardType::number:
        hints = Qt::ImhDigitsOnly;
        break;
    // Decimals need a separator and perhaps a sign, which a digits-only keypad may not offer.
    case VKeyboardType::decimal:
    case VKeyboardType::signedDecimal:
        hints = Qt::ImhFormattedNumbersOnly;
        break;
    case VKeyboardType::phone:
        hints = Qt::ImhDialableCharactersOnly;
        break;
    case VKeyboardType::emailAddress:
        hints = Qt::ImhEmailCharactersOnly;
        break;
    case VKeyboardType::url:
        hints = Qt::ImhUrlCharactersOnly;
        break;
    case VKeyboardType::text:
        break;
    }
    // Added to the hints of the keyboard type rather than replacing them, so an obscured number
    // field still asks for digits.
    if (m_obscure)
        hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText;
    if (QWidget *editor = input())
        editor->setInputMethodHints(hints);
}

// Set on the frame alone, so caption and error keep the interface's direction. The change reaches
// a plain editor as an event, which eventFilter() answers by aligning its text again.
void VTextField::refreshDirection()
{
    // Figures and host names read left to right in both languages; the input box follows,
    // prefix icon included.
    if (isLeftToRightKind(m_keyboardType))
        m_frame->setLayoutDirection(Qt::LeftToRight);
    else
        m_frame->unsetLayoutDirection();
}

void VTextField::alignPlainText()
{
    if (!m_plain)
        return;
    // Several lines start at the interface's reading edge, as one line does, whatever language
    // they are written in.
    const Qt::LayoutDirection direction = m_plain->layoutDirection();
    QTextOption option = m_plain->document()->defaultTextOption();
    option.setTextDirection(direction);
    // Without AlignAbsolute, Qt would mirror left and right in right-to-left text, and the
    // alignment chosen here would end up on the opposite side.
    option.setAlignment(Qt::AlignAbsolute | (direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft));
    m_plain->document()->setDefaultTextOption(option);
}

// Applies what depends on the theme, and also sizes the prefix text and the input, so it has to
// run after a change of prefix, line count or editor too.
void VTextField::refreshColors()
{
    const AppTheme &theme = AppTheme::of(this);

    if (!m_prefixIcon.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // Sized in device pixels to stay sharp: at a ratio of 2 the pixmap is 36 by 36. Setting
        // the ratio before the painter starts lets the drawing below use logical units, 18 by 18.
        QPixmap pixmap(QSize(prefixIconEdge, prefixIconEdge) * ratio);
        pixmap.fill(Qt::transparent);
        pixmap.setDevicePixelRatio(ratio);
        QPainter painter(&pixmap);
        VIconSource{m_prefixIcon, std::nullopt}.paint(painter, QRectF(0, 0, prefixIconEdge, prefixIconEdge),
                                                      AppColors::muted);
        // The painter has to let go of the pixmap before the label takes it.
        painter.end();
        m_prefix->setPixmap(pixmap);
        m_prefix->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    } else if (!m_prefixText.isEmpty()) {
        const QFont font = AppTextStyle::sans(inputFontSize, 500).font();
        // Otherwise QLabel would guess the format and could read the text as markup.
        m_prefix->setTextFormat(Qt::PlainText);
        m_prefix->setFont(font);
        m_prefix->setText(m_prefixText);
        QPalette palette = m_prefix->palette();
        palette.setColor(QPalette::WindowText, AppColors::muted);
        m_prefix->setPalette(palette);
        m_prefix->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        // Wide enough for the text rounded up plus the gap: an advance of 21.3 gives 22 + 10 = 32.
        // The height is that of one input line.
        m_prefix->setFixedSize(int(std::ceil(QFontMetricsF(font).horizontalAdvance(m_prefixText))) + prefixGap,
                               int(std::ceil(lineHeightOf(font, inputFontSize, inputLineHeight))));
    }

    QWidget *editor = input();
    if (!editor)
        return;
    const AppTextStyle text = AppTextStyle::sans(inputFontSize, 400, theme.mode.text);
    editor->setFont(text.font());
    // The field draws its own box; the input inside it has neither border nor fill, whatever
    // the application's style sheet gives inputs.
    editor->setStyleSheet(QStringLiteral("QLineEdit, QPlainTextEdit { border: none; background: transparent;"
                                         " padding: 0px; margin: 0px; color: %1; selection-background-color: %2;"
                                         " selection-color: %3; }"
                                         " QLineEdit:disabled, QPlainTextEdit:disabled { color: %4; }")
                              .arg(cssColor(text.color), cssColor(AppColors::accent), cssColor(AppColors::white),
                                   cssColor(AppColors::muted)));
    // The style sheet above names no placeholder colour, so that one comes from the palette.
    QPalette palette = editor->palette();
    palette.setColor(QPalette::PlaceholderText, theme.inputHint);
    palette.setColor(QPalette::Text, text.color);
    editor->setPalette(palette);
    const qreal line = lineHeightOf(text.font(), inputFontSize, inputLineHeight);
    const int lines = m_plain ? m_maxLines : 1;
    // The plain editor takes its last line for shown only with a pixel to spare under it;
    // without it, a box of two lines holding two would scroll by one.
    const int spare = m_plain ? 1 : 0;
    // With lines of 22.4, a one-line input is 23 high, and a plain editor of three lines is 68 + 1
    // = 69, since 67.2 is rounded up before the spare pixel is added.
    editor->setFixedHeight(int(std::ceil(lines * line)) + spare);
    m_frame->update();
}

void VTextField::onReturnPressed()
{
    // Emitted before the focus moves, so a handler runs while the input still has it.
    emit submitted(text());
    if (m_inputAction == VTextInputAction::next)
        focusNextChild();
    else if (QWidget *editor = input())
        editor->clearFocus();
}

void VTextField::changeEvent(QEvent *event)
{
    // A theme change arrives as a palette change; the style sheet and the prefix pixmap hold fixed
    // colours and must be made again.
    if (event->type() == QEvent::PaletteChange)
        refreshColors();
    QWidget::changeEvent(event);
}

void VTextField::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Autofocus applies to the first show only. The flag below is set even without autofocus, so a
    // field that is hidden and shown again doesn't take the focus from another one.
    if (!m_shownOnce && m_autofocus) {
        if (QWidget *editor = input())
            editor->setFocus(Qt::OtherFocusReason);
    }
    m_shownOnce = true;
}

bool VTextField::eventFilter(QObject *watched, QEvent *event)
{
    // The frame reads the input's focus when it paints, and the repaint asked for here comes
    // later, once the focus has settled.
    if (watched == input() && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        m_frame->update();
    if (watched == m_plain && event->type() == QEvent::LayoutDirectionChange)
        alignPlainText();
    // Events are only observed here, not consumed, so the input still handles them itself.
    return QWidget::eventFilter(watched, event);
}
