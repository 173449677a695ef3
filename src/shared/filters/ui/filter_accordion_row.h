#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

// One section of a filter sheet: a header line that the screen toggles on tap, and the section's
// editors below it while expanded. Several rows may be open at once; the screen decides.
class FilterAccordionRow : public QWidget
{
    Q_OBJECT
public:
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
    QWidget *header() const { return m_header; }
    QWidget *body() const { return m_body; }
    QLabel *summaryLabel() const { return m_summary; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refreshChevron();

    QWidget *m_header;
    QLabel *m_summary;
    QLabel *m_chevron;
    QWidget *m_body;
    std::function<void()> m_onTap;
    bool m_expanded = false;
};
