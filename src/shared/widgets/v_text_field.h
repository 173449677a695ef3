#pragma once

#include <QIcon>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class QLabel;
class VText;
class QLineEdit;
class QPlainTextEdit;
class QVBoxLayout;
class VTextBinding;
class VTextController;
class VTextFieldAddon;

// The kinds of text a field expects; they choose the input hints, and the numeric kinds (any
// number and phone numbers) are always laid out left to right, also in the Arabic interface.
enum class VKeyboardType { text, number, decimal, signedDecimal, phone, emailAddress, url };
// What the Enter key does after reporting `submitted`: end the editing, or move to the next input.
enum class VTextInputAction { done, next };

// The labelled input of every form: a small muted caption (with a red asterisk when required),
// then the outlined input with its optional prefix icon, addon tag and suffix widget, then the
// error text, at most two lines.
//
// The field shows and edits the text of a VTextController that the caller owns: a change the
// caller makes appears at once without being reported as an edit, and every keystroke is
// written to the controller. The field never deletes the controller; it may be replaced or
// destroyed while the field lives. A field of more than one line is a plain-text editor; an
// obscured field always keeps to one line.
class VTextField : public QWidget
{
    Q_OBJECT

public:
    // Returns the error to show for a text, or none when the text is acceptable.
    using Validator = std::function<std::optional<QString>(const QString &)>;

    VTextField(const QString &label, VTextController *controller, QWidget *parent = nullptr);

    static bool isLeftToRightKind(VKeyboardType type);

    QString label() const;
    void setLabel(const QString &label);
    VTextController *controller() const;
    void setController(VTextController *controller);
    // The text the input shows now.
    QString text() const;

    void setHint(const std::optional<QString> &hint);
    void setPrefixIcon(const QIcon &icon);
    // A short muted text at the input's start in place of the icon, such as a currency symbol.
    void setPrefixText(const QString &text);
    // The field takes the widget and deletes the one it replaces.
    void setSuffixWidget(QWidget *suffix);
    void setAddon(VTextFieldAddon *addon);
    void setObscureText(bool obscure);
    bool obscureText() const { return m_obscure; }
    VKeyboardType keyboardType() const { return m_keyboardType; }
    void setKeyboardType(VKeyboardType type);
    int maxLines() const { return m_maxLines; }
    void setMaxLines(int lines);
    void setAutofocus(bool autofocus) { m_autofocus = autofocus; }
    void setTextInputAction(VTextInputAction action) { m_inputAction = action; }
    bool isRequired() const { return m_required; }
    void setRequired(bool required);

    void setValidator(Validator validator) { m_validator = std::move(validator); }
    // Runs the validator on the current text and shows its error, or clears the error; true
    // when there is none. The form calls it when it validates.
    bool validate();
    std::optional<QString> errorText() const { return m_error; }
    void setErrorText(const std::optional<QString> &error);

    // The widget the user types into: a QLineEdit, or a QPlainTextEdit for several lines.
    QWidget *input() const;
    QLineEdit *lineEdit() const { return m_line; }
    QPlainTextEdit *plainTextEdit() const { return m_plain; }

signals:
    // Every edit the user makes, with the new text.
    void changed(const QString &text);
    // Enter in a one-line field, with the text.
    void submitted(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Frame;

    void rebuildEditor();
    void refreshColors();
    void refreshDirection();
    void alignPlainText();
    void refreshErrorLabel();
    void refreshInputHints();
    void onReturnPressed();
    bool wantsPlainEditor() const { return m_maxLines > 1 && !m_obscure; }

    QVBoxLayout *m_layout;
    VText *m_label;
    VText *m_requiredMark;
    Frame *m_frame;
    QHBoxLayout *m_frameLayout;
    QLabel *m_prefix;
    VText *m_errorLabel;
    QLineEdit *m_line = nullptr;
    QPlainTextEdit *m_plain = nullptr;
    QPointer<QWidget> m_suffix;
    QPointer<VTextFieldAddon> m_addon;
    VTextBinding *m_binding;
    Validator m_validator;
    std::optional<QString> m_hint;
    std::optional<QString> m_error;
    QIcon m_prefixIcon;
    QString m_prefixText;
    VKeyboardType m_keyboardType = VKeyboardType::text;
    VTextInputAction m_inputAction = VTextInputAction::done;
    int m_maxLines = 1;
    bool m_obscure = false;
    bool m_required = false;
    bool m_autofocus = false;
    bool m_shownOnce = false;
};
