#pragma once

#include <QString>
#include <QtGlobal>

class QLabel;
class QVBoxLayout;
class QWidget;

// The layout of the windows start-up shows before the application: a column of texts that keeps
// a readable line length on the leading side of a wide window.
class StartupTextColumn
{
public:
    static constexpr int maxTextWidth = 720;

    // Lays the column out in window.
    explicit StartupTextColumn(QWidget *window);

    QWidget *column() const { return m_column; }
    QVBoxLayout *layout() const { return m_layout; }
    // A plain-text, wrapped paragraph in its own direction, added below the others.
    QLabel *addText(const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size, int weight);
    // The same paragraph in the muted colour, for details and steps.
    QLabel *addMutedText(const QString &name, const QString &text, Qt::LayoutDirection direction, qreal size,
                         int weight);

private:
    QWidget *m_column = nullptr;
    QVBoxLayout *m_layout = nullptr;
};
