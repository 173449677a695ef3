#pragma once

#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>

class QVariantAnimation;

// Makes a switch between the light and the dark theme gradual: the new theme goes on at once
// under a picture of the window as it looked before, and the picture fades out over
// AppTheme::switchDuration. Restyling every widget frame by frame would cost far more than one
// picture, and the picture shows exactly what the user saw.
class ThemeCrossFade : public QWidget
{
    Q_OBJECT
public:
    // Runs `apply` (which puts the new theme on) under a fading picture of `window`. A window
    // that is not shown, or motion switched off, gets the new theme straight away and no
    // overlay (the result is null then). A switch during a fade starts from what is on screen.
    static ThemeCrossFade *run(QWidget *window, const std::function<void()> &apply);
    // The fade running over `window`, if any.
    static ThemeCrossFade *runningOver(const QWidget *window);

    // How much of the old picture still shows, from 1 down to 0.
    qreal opacity() const;
    QVariantAnimation *fade() const { return m_fade; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ThemeCrossFade(QWidget *window, QPixmap picture);

    QPixmap m_picture;
    QVariantAnimation *m_fade;
};
