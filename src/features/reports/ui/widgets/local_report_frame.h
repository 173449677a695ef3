#pragma once

#include "core/db/date_time.h"
#include "features/reports/data/report_source.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class PullFromServerButton;
class QHBoxLayout;
class QStackedWidget;
class QVBoxLayout;
class ReportSourceIndicator;
class VButton;
class VIconButton;
class VText;

// The frame of a report computed on the device: its bar (back, title, the report's own actions,
// then refresh and the pull of the server's figures), an optional strip naming the period, the
// body (progress while the figures are computed, the error with Retry, or the report's own
// layout) and, under it, the chip saying where the figures come from. It shows what it is told;
// LocalReportSource decides what that is.
class LocalReportFrame : public QWidget
{
    Q_OBJECT

public:
    enum class View { loading, error, content };

    // Controls are named after `namePrefix` ("<prefix>Title", "<prefix>Refresh", …).
    LocalReportFrame(const QString &title, const QString &namePrefix, QWidget *parent = nullptr);

    // A report's own action, placed after those added before it and before refresh and pull.
    void addAction(QWidget *action);
    // A row under the bar and the banner that stays, and stays usable, whatever the body shows:
    // the choice its figures are computed for.
    void addHeader(QWidget *header);
    // The report's layout, shown whenever there are figures.
    void setContent(QWidget *content);
    QWidget *content() const { return m_content; }
    // The strip under the bar; none hides it.
    void setBanner(const std::optional<QString> &text);

    void showLoading();
    void showError(const QString &text);
    void showContent();
    void setSource(ReportSource source, std::optional<DateTime> computedAt);
    void setPulling(bool pulling);

    void setOnRefresh(std::function<void()> refresh);
    void setOnPull(std::function<void()> pull);
    void setOnRetry(std::function<void()> retry);
    void setOnRevert(std::function<void()> revert);
    void setClock(std::function<DateTime()> clock);

    View view() const { return m_view; }
    VText *title() const { return m_title; }
    VIconButton *refreshButton() const { return m_refresh; }
    PullFromServerButton *pullButton() const { return m_pull; }
    VText *banner() const { return m_banner; }
    VText *errorText() const { return m_errorText; }
    VButton *retryButton() const { return m_retry; }
    ReportSourceIndicator *sourceIndicator() const { return m_indicator; }

private:
    View m_view = View::loading;
    QVBoxLayout *m_column;
    QHBoxLayout *m_bar;
    int m_actionIndex;
    VText *m_title;
    VIconButton *m_refresh;
    PullFromServerButton *m_pull;
    QWidget *m_bannerStrip;
    VText *m_banner;
    QStackedWidget *m_pages;
    QWidget *m_loadingPage;
    QWidget *m_errorPage;
    VText *m_errorText;
    VButton *m_retry;
    QWidget *m_content = nullptr;
    ReportSourceIndicator *m_indicator;
};
