#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

// The tones of a live state.
enum class VStatusTone { ok, warn, danger, info, neutral };

struct VStatusToneColors
{
    QColor background;
    QColor foreground; // the text and the dot

    bool operator==(const VStatusToneColors &) const = default;
};

// Where the pulse takes its time from: the steady clock and a timer by default. Tests hand the
// pill a clock of their own and step simulated time through it.
class VPulseClock
{
public:
    virtual ~VPulseClock() = default;
    virtual std::chrono::milliseconds now() const = 0;
    // Calls `frame` every `interval` until stop(); a new start replaces the previous one.
    virtual void start(std::chrono::milliseconds interval, std::function<void()> frame) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

// A pill naming a live state (the shell's sync row), led by a dot that pulses: faintest at the
// start of each cycle, fully opaque half way through. The pill sits in the shell all day, so the
// pulse is cheap: the dot is a small opaque child of its own, so a frame repaints those few
// pixels and nothing under them; frames come at a rate that still looks smooth for a two-second
// swell, a frame that would not change the dot's 8-bit opacity draws nothing, and none run
// unless the pill is visible and motion is on.
class VStatusPill : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pulsePeriod{2000};
    // The alpha moves by at most 0.03 between frames at this rate, below what the eye picks out
    // on a 6-pixel dot; 60 frames a second looked the same and cost a core's percent all day.
    static constexpr int pulseFramesPerSecond = 20;
    static constexpr std::chrono::milliseconds pulseFrameInterval{1000 / pulseFramesPerSecond};

    VStatusPill(const QString &label, VStatusTone tone, QWidget *parent = nullptr);
    ~VStatusPill() override;

    QString label() const { return m_label; }
    void setLabel(const QString &label);
    VStatusTone tone() const { return m_tone; }
    void setTone(VStatusTone tone);

    VStatusToneColors colors() const;
    static VStatusToneColors colors(VStatusTone tone, bool dark);

    // The dot's opacity at a point of the pulse cycle (0 to 1).
    static qreal dotAlphaAt(qreal cycle);
    // The dot's opacity now: that of the pulse, or of the cycle's start before the first show.
    qreal dotAlpha() const;
    // Where the pulse stands in its cycle, in time since the cycle began.
    std::chrono::milliseconds pulseTime() const { return m_pulseTime; }
    // Whether frames are being drawn: only while shown and with motion on.
    bool isPulsing() const { return m_clock->isRunning(); }
    // Replaces the pulse's clock (a test's simulated time); the pulse carries on from its cycle's
    // start on the new clock.
    void setPulseClock(std::unique_ptr<VPulseClock> clock);
    // Where the dot is drawn, with a pixel of slack for its antialiased edge; the dot's own
    // widget covers exactly this.
    QRect dotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    class PulseDot;

    void changed();
    void placeDot();
    void colourDot();
    void startPulseIfStopped();
    void pulseFrame();

    QString m_label;
    VStatusTone m_tone;
    std::unique_ptr<VPulseClock> m_clock;
    PulseDot *m_dot;
    // The clock's reading at the cycle's start, set on the first frame run.
    std::chrono::milliseconds m_pulseOrigin{0};
    std::chrono::milliseconds m_pulseTime{0};
    bool m_pulseStarted = false;
};
