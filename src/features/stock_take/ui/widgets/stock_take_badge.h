#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>

class AppLocalizations;

// A small pill of a stock take's status or scope: the label, and an icon before it when it has
// one, in the colour on a light tint of it. Painted through paint() on the count and report
// screens' delegates too.
class StockTakeBadge : public QWidget
{
    Q_OBJECT

public:
    struct Look
    {
        QString label;
        QColor color;
        std::optional<VIconData> icon{};
    };

    explicit StockTakeBadge(Look look, QWidget *parent = nullptr);

    const Look &look() const { return m_look; }
    void setLook(Look look);
    QString text() const { return m_look.label; }

    // "Draft", "In Progress", "Completed", "Cancelled", or any other status as stored, in grey.
    static Look status(const QString &status, const AppLocalizations &l10n);
    // The list's chip: "By Category" purple, "By Product" teal (any scope but full and category);
    // none for "full".
    static std::optional<Look> listScope(const QString &scopeType, const AppLocalizations &l10n);
    // The report's badge: "By Category", "By Product", and "Full Count" for any other scope.
    static Look reportScope(const QString &scopeType, const AppLocalizations &l10n);
    // The messages of the interface language, or of the widget's direction before one is chosen.
    static const AppLocalizations &messagesFor(const QWidget *widget);
    static const AppLocalizations &messagesFor(Qt::LayoutDirection direction);

    static QSize measure(const Look &look);
    static void paint(QPainter &painter, const QRectF &box, const Look &look, Brightness brightness);

    QSize sizeHint() const override { return measure(m_look); }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    Look m_look;
};
