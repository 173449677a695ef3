#pragma once

#include <QWidget>

// How many subcategories a tree row holds, in a small pill of the primary colour.
class CategoryCountPill : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryCountPill(QWidget *parent = nullptr);

    int count() const { return m_count; }
    void setCount(int count);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;

    int m_count = 0;
};
