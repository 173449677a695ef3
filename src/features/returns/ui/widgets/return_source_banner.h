#pragma once

#include <QWidget>

#include <functional>

class VIconButton;
class VText;

// The banner over a return form linked to the document it is made from: a link mark,
// "مرتجع للفاتورة #" and the document's number over its amount and date, and a button that
// unlinks it. Arabic in both languages.
class ReturnSourceBanner : public QWidget
{
    Q_OBJECT

public:
    static constexpr int linkEdge = 22;

    ReturnSourceBanner(std::function<void()> onUnlink, QWidget *parent = nullptr);

    static QString titleFor(const QString &reference);
    void setSource(const QString &title, const QString &detail);

    VText *titleText() const { return m_title; }
    VText *detailText() const { return m_detail; }
    VIconButton *unlinkButton() const { return m_unlink; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_link;
    VText *m_title;
    VText *m_detail;
    VIconButton *m_unlink;
};
