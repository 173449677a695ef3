#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

#include <chrono>
#include <functional>
#include <optional>

class QLabel;
class QVariantAnimation;

// One section of a filter sheet: a header line that the screen toggles on tap, and the section's
// editors below it while expanded. Several rows may be open at once; the screen decides. Opening
// and closing grow and shrink the body and turn the chevron; the row is built in its state at
// once.
class FilterAccordionRow : public QWidget
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds expandDuration{220};
    static constexpr std::chrono::milliseconds chevronDuration{180};

    struct Options
    {
        VIconData icon = VIcons::filter;
        std::optional<QColor> iconColor;
        QString title;
        QString summary;
        bool expanded = false;
        std::function<void()> onTap;
        QWidget *body = nullptr;
        bool isLast = false;
    };

    explicit FilterAccordionRow(Options options, QWidget *parent = nullptr);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void setSummary(const QString &summary);
    // Tints the icon tile anew (a section whose accent follows its value); none is the primary colour.
    void setIconColor(const std::optional<QColor> &color);
    QWidget *header() const { return m_header; }
    // The holder of the screen's body (null without one); hidden while collapsed.
    QWidget *body() const { return m_body; }
    QLabel *summaryLabel() const { return m_summary; }
    // How far the chevron has turned, 0 pointing to the end side, 1 pointing down.
    qreal chevronTurn() const;
    // The growth or shrinking of the body; null until the first change.
    QVariantAnimation *sizeTransition() const { return m_size; }
    QVariantAnimation *chevronTransition() const { return m_turn; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void animate();
    void settle();
    int naturalBodyHeight() const;

    void paintIcon();

    QWidget *m_header;
    QLabel *m_icon;
    VIconData m_iconData;
    std::optional<QColor> m_iconColor;
    QLabel *m_summary;
    QWidget *m_chevron;
    QWidget *m_body = nullptr;
    std::function<void()> m_onTap;
    bool m_expanded = false;
    QVariantAnimation *m_size = nullptr;
    QVariantAnimation *m_turn = nullptr;
    int m_fromHeight = 0;
    qreal m_fromTurn = 0;
};
