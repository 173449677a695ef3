#pragma once

#include "categories_table.h"

#include <QColor>
#include <QIcon>
#include <QString>
#include <QWidget>

// The folder a category row starts with, the icon set's folder in the theme's primary colour
// unless given another.
class CategoryFolderGlyph : public QWidget
{
    Q_OBJECT

public:
    explicit CategoryFolderGlyph(int size, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {m_size, m_size}; }
    // The same drawing for buttons and fields.
    static QIcon icon(const QColor &color);
    // The name a category is shown by: the Arabic one in a right-to-left layout when it has one.
    static QString displayName(const QWidget *context, const Category &category);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    int m_size;
};
