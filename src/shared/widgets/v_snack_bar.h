#pragma once

#include "shared/widgets/v_icons.h"

#include <QWidget>

#include <chrono>
#include <optional>

class QTimer;
class VIcon;
class VText;

// A normal snack bar is drawn in the theme's snack bar colour, an error one in its error colour.
enum class VSnackBarKind { normal, error };

// A floating bar at the bottom of the window telling the outcome of what the user just did
// ("Order #1a2b3c4d", "Error: …"). A window shows one at a time: showing a new one removes those
// shown, so an old outcome never sits under a new one. It stays above the window's pages, sheets
// and dialogs and leaves when its time is up or when it is tapped. The text is plain, never markup.
class VSnackBar : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultDuration{4000};
    // The least time a refusal or failure stays up, whatever time it was shown for: the user has
    // to be able to read why nothing happened, even when the screen moves on meanwhile. A tap
    // removes a bar sooner.
    static constexpr std::chrono::milliseconds longDuration{10000};
    // The time a bar of this kind stays when shown for `asked`.
    static std::chrono::milliseconds durationFor(VSnackBarKind kind, std::chrono::milliseconds asked);
    // The widest a bar grows on a wide window; on a narrow one it spans the window less margins.
    static constexpr int maxWidth = 560;
    static constexpr int margin = 16;

    // Removes the bars shown over the window of `context`, then shows this one there. Null
    // without a context.
    static VSnackBar *show(QWidget *context, const QString &text, VSnackBarKind kind = VSnackBarKind::normal,
                           std::chrono::milliseconds duration = defaultDuration);
    using QWidget::show;
    // Removes every bar shown over the window of `context`.
    static void clear(QWidget *context);
    // The bar shown over the window of `context` now, or null.
    static VSnackBar *shown(const QWidget *context);

    QString text() const { return m_text; }
    VSnackBarKind kind() const { return m_kind; }
    std::chrono::milliseconds duration() const { return m_duration; }
    // What the bar is filled with in its kind and the window's theme, or its own colour.
    QColor fill() const;
    // Fills the bar with a colour of its own (an outcome told by its colour), under white text.
    void setFill(const QColor &color);
    // A headline in bold over the text, which turns smaller, with an icon before both: an outcome
    // told at a glance with its figures under it.
    void setHeadline(const QString &headline, std::optional<VIconData> icon = std::nullopt);
    QString headline() const { return m_headline; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    VSnackBar(QWidget *window, const QString &text, VSnackBarKind kind, std::chrono::milliseconds duration);
    void place();
    void dismiss();

    QString m_text;
    VSnackBarKind m_kind;
    std::optional<QColor> m_fill;
    std::chrono::milliseconds m_duration;
    VText *m_label;
    QString m_headline;
    VText *m_headlineLabel = nullptr;
    VIcon *m_icon = nullptr;
    QTimer *m_life;
    bool m_dismissed = false;
};
