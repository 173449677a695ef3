#pragma once

#include <QWidget>

#include <optional>

class QVariantAnimation;

// The mark at the end of a subdomain field: a small spinner while the name is being checked, a
// check mark when it is free, a cross when it is taken, nothing while the answer is open.
class RegisterSubdomainStatus : public QWidget
{
    Q_OBJECT

public:
    enum class Mark { none, checking, free, taken };

    static constexpr int edge = 18;
    // Room between the typed text and the mark, on the side towards the text.
    static constexpr int gap = 8;

    explicit RegisterSubdomainStatus(QWidget *parent = nullptr);

    static Mark markFor(bool checking, const std::optional<bool> &answer);

    Mark mark() const { return m_mark; }
    void setMark(Mark mark);

    QSize sizeHint() const override { return {gap + edge, edge}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Mark m_mark = Mark::none;
    QVariantAnimation *m_spin;
};
