#pragma once

#include <QWidget>

#include <functional>

class VIconButton;
class VSpinner;

// The app bar's pull of the server's figures: a cloud button, or a small turning spinner in its
// place while a pull runs, so it cannot be pressed twice.
class PullFromServerButton : public QWidget
{
    Q_OBJECT

public:
    // The tooltip every local report gives it.
    static QString defaultTooltip();

    explicit PullFromServerButton(QWidget *parent = nullptr);

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setOnPressed(std::function<void()> pressed);
    void setTooltip(const QString &tooltip);

    VIconButton *button() const { return m_button; }
    VSpinner *spinner() const { return m_spinner; }

private:
    bool m_loading = false;
    VIconButton *m_button;
    VSpinner *m_spinner;
};
