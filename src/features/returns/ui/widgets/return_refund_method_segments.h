#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

// How a sales return is refunded, as three joined segments of which exactly one is selected:
// "cash", "bank" or "receivable". A tap (or the arrow keys) reports the segment's method; the
// form sets it back.
class ReturnRefundMethodSegments : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 44;

    struct Segment
    {
        QString method;
        QString label;
    };
    // The three methods in their order, labelled in the language of `context`.
    static std::vector<Segment> segmentsFor(const QWidget *context);

    ReturnRefundMethodSegments(std::function<void(const QString &)> onChanged, QWidget *parent = nullptr);

    QString method() const { return m_method; }
    void setMethod(const QString &method);
    const std::vector<Segment> &segments() const { return m_segments; }
    // Where the segment of `method` is drawn; empty for a method not offered.
    QRect segmentRect(const QString &method) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int indexOf(const QString &method) const;
    QRect rectAt(int index) const;

    std::function<void(const QString &)> m_onChanged;
    std::vector<Segment> m_segments;
    QString m_method = QStringLiteral("cash");
};
