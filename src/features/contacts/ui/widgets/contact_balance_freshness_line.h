#pragma once

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class VIcon;
class VText;

// How fresh the balance is: "Up to date" while online; offline, an amber box saying when it was
// last brought up to date, or that it never was.
class ContactBalanceFreshnessLine : public QWidget
{
    Q_OBJECT

public:
    using Clock = std::function<QDateTime()>;

    // The clock says what "today" is; the local wall clock when none is given.
    explicit ContactBalanceFreshnessLine(QWidget *parent = nullptr, Clock clock = {});

    // "Not synced yet" without a time; "today HH:mm" on the clock's day; "dd/MM HH:mm" on
    // another day. The time is taken in local time.
    static QString formatStamp(const std::optional<QDateTime> &time, const QDateTime &now, bool rtl);
    static QString text(bool online, const std::optional<QDateTime> &time, const QDateTime &now, bool rtl);

    void setState(bool online, std::optional<QDateTime> time);
    bool isOnline() const { return m_online; }
    QString text() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void refresh();

    Clock m_clock;
    bool m_online = true;
    std::optional<QDateTime> m_time;
    VIcon *m_icon;
    VText *m_label;
};
