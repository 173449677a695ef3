#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/report_source.h"

#include <QWidget>

#include <functional>
#include <optional>

class QHBoxLayout;
class VIcon;
class VText;

// The chip under a local report that says where its figures come from, in Arabic whatever the
// interface language: "المصدر: محلي", or "المصدر: السيرفر" with how fresh the server's figures
// are and a cross; tapped while it shows the server, it goes back to the local figures. The age
// is read when the chip is drawn; nothing redraws it on a timer.
class ReportSourceIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit ReportSourceIndicator(QWidget *parent = nullptr);

    void setSource(ReportSource source, std::optional<DateTime> computedAt);
    void setOnRevert(std::function<void()> revert) { m_onRevert = std::move(revert); }
    // The moment the age is counted to.
    void setClock(std::function<DateTime()> clock);

    ReportSource source() const { return m_source; }
    QString text() const;
    // The freshness label as drawn now; empty when none shows.
    QString freshness() const;
    // What a tap does.
    void tap();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();

    ReportSource m_source = ReportSource::local;
    std::optional<DateTime> m_computedAt;
    std::function<void()> m_onRevert;
    std::function<DateTime()> m_clock = &DateTime::now;
    VIcon *m_icon;
    VText *m_text;
    VText *m_freshness;
    VIcon *m_close;
};
