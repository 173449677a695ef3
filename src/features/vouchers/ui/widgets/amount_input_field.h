#pragma once

#include <QPen>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class VTextController;

// The large amount entry of the quick vouchers and the supplier payment: digits, at most one
// point and at most two decimals, centred and left to right in both directions. It never reads
// the amount itself; the caller parses what it hands over.
class AmountInputField : public QWidget
{
    Q_OBJECT

public:
    // The caller owns the controller. The label names the field for assistive tools only; the
    // caption under the field always reads "Amount".
    AmountInputField(VTextController *controller, bool autofocus, QWidget *parent = nullptr,
                     const QString &label = QString());

    // The longest leading part of `text` made of digits, then at most one point, then at most two
    // digits ("12.345" gives "12.34", "1.2.3" gives "1.2", "a5" gives "").
    static QString filtered(const QString &text);

    // A present message shows under the field and frames it in the error colour.
    void setErrorText(const std::optional<QString> &error);
    std::optional<QString> errorText() const { return m_error; }

    QLineEdit *editor() const { return m_editor; }
    QLabel *errorLabel() const { return m_errorLabel; }
    QLabel *caption() const { return m_caption; }
    // The frame's border: 1 wide and faint, or 2 wide in the error colour while there is an error.
    QPen framePen() const;
    VTextController *controller() const { return m_controller; }

signals:
    // After every edit, with the text as the filter left it.
    void changed(const QString &text);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void onEdited(const QString &text);
    void refreshColors();

    VTextController *m_controller;
    bool m_autofocus;
    bool m_focusedOnce = false;
    QLineEdit *m_editor;
    QLabel *m_errorLabel;
    QLabel *m_caption;
    std::optional<QString> m_error;
};
