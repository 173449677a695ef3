#pragma once

#include <QColor>
#include <QWidget>

#include <chrono>

class QVariantAnimation;

// The tones of a live state.
enum class VStatusTone { ok, warn, danger, info, neutral };

struct VStatusToneColors
{
    QColor background;
    QColor foreground; // the text and the dot

    bool operator==(const VStatusToneColors &) const = default;
};

// A pill naming a live state (the shell's sync row), led by a dot that pulses: faintest at the
// start of each cycle, fully opaque half way through. The pulse starts when the pill is first
// shown and runs until the pill goes away; each tick repaints the dot alone.
class VStatusPill : public QWidget
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds pulsePeriod{2000};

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
    // The pulse, made on the first show; null before.
    QVariantAnimation *pulse() const { return m_pulse; }
    QRect dotRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void changed();
    void restartPulseIfStopped();

    QString m_label;
    VStatusTone m_tone;
    QVariantAnimation *m_pulse = nullptr;
};
