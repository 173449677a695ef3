#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

#include <functional>

struct AppTypeMetrics;
class QHBoxLayout;
class QVBoxLayout;
class VIconButton;
class VText;

// The frame of the screens that write or read a file (the product and contact exports and
// imports): a title bar (a back button while the
// router can go back, the title, an optional action at the end) over a column that scrolls and
// keeps a readable width, centred, on a wide window.
class FilePage : public QWidget
{
    Q_OBJECT

public:
    static constexpr int maxContentWidth = 640;

    FilePage(const QString &title, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return m_column; }
    QWidget *content() const { return m_content; }
    void setTitleAction(QWidget *action);

    // What "Share File" does on the desktop: shows the file's folder. Screens take another for
    // tests.
    using FileAction = std::function<void(const QString &path)>;
    static void showInFolder(const QString &path);

    // A rounded panel tinted with a colour: an icon at the start and a column of lines.
    class Panel : public QWidget
    {
    public:
        Panel(VIconData icon, const QColor &color, QWidget *parent = nullptr);
        QVBoxLayout *lines() const { return m_lines; }
        void setColor(const QColor &color);

    protected:
        void paintEvent(QPaintEvent *event) override;

    private:
        QColor m_color;
        class VIcon *m_icon;
        QVBoxLayout *m_lines;
    };

    // One line of text in a panel or a card, in a style of the type scale.
    static VText *line(const QString &text, const AppTypeMetrics &metrics, QWidget *parent);

    // The success and error colours of the page's theme.
    QColor successColor() const;
    QColor errorColor() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    VText *m_title;
    VIconButton *m_back;
    QHBoxLayout *m_bar;
    QWidget *m_action = nullptr;
    QWidget *m_content;
    QVBoxLayout *m_column;
};
