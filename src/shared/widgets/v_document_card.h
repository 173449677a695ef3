#pragma once

#include "core/theme/app_colors.h"
#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class AppLocalizations;
class QPainter;
class QWidget;

// The parts of a document's card, in the order they are laid out.
enum class VDocumentCardPart { tile, number, status, personIcon, contact, date, amount, moneyChip, moneyAmount };

// One placed part of a card: where it goes and what it shows.
struct VDocumentCardPiece
{
    VDocumentCardPart part;
    QRectF box;
    // What it reads; the stored status for the status pill.
    QString text;
    QFont font;
    // Text or icon colour, and the fill behind (the tile).
    QColor color;
    QColor fill;
    // Text of the card's own language runs in its direction; numbers, dates and amounts always
    // left to right.
    Qt::LayoutDirection direction = Qt::LeftToRight;
};

// One document of a list (a return, a purchase order): at the start a tile with the document's
// icon in its status colour; in the middle its number (monospaced, bold) with its status badge,
// the customer's or supplier's name when there is one, and the date; at the end the total.
// Worked out once per paint, laid out from the start edge and mirrored right to left. Every card
// of a list has one height, that of a card with a name; a card without one centres its lines.
class VDocumentCard
{
public:
    // The colours, the language and the direction the card is drawn in.
    struct Look
    {
        bool rtl = false;
        Brightness brightness = Brightness::Light;
        const AppLocalizations *messages = nullptr;
        QColor text;
        QColor text2;
        QColor faint;

        static Look of(const QWidget *widget);
    };

    // How a document's status pill is measured and drawn, given the stored status.
    struct Badge
    {
        std::function<QSizeF(const QString &status, const Look &look)> measure;
        std::function<void(QPainter &, const QRectF &box, const QString &status, const Look &look)> paint;
    };

    // One amount of the row of money chips: a small label over the amount, in its colour on a
    // pale tint of it.
    struct Money
    {
        QString label;
        QString amount;
        QColor color;
    };

    // What one card shows, each text as the card writes it.
    struct Content
    {
        QString number;
        QString status;
        QColor accent;
        // How strongly the accent tints the tile behind the icon.
        qreal tileOpacity = 0.12;
        VIconData icon = VIcons::invoice;
        std::optional<QString> name;
        QString date;
        QString amount;
        // Below stackBelow wide the card stacks its parts: the tile with the badge at the end, then
        // the number, the name, the date and the total, each on its own line.
        bool stackWhenNarrow = false;
        // Chips of equal width in a row under the lines (a total, what was paid, what is left),
        // one under another on a stacked card; none by default. An empty amount shows no total.
        std::vector<Money> money{};
    };

    static constexpr qreal padding = 12;
    static constexpr qreal tileSide = 44;
    static constexpr qreal stackBelow = 260;

    VDocumentCard(const QRectF &card, const Content &content, const Badge &badge, const Look &look);

    // The height of every card, padding included, for badges as tall as that of `status`, with
    // that many money chips.
    static qreal height(const Look &look, const Badge &badge, const QString &status, int moneyChips = 0);
    // The same for a stacked card `width` wide, its chips one under another, with or without a
    // total.
    static qreal stackedHeight(const Look &look, const Badge &badge, const QString &status, qreal width,
                               int moneyChips = 0, bool withTotal = true);

    const std::vector<VDocumentCardPiece> &pieces() const { return m_pieces; }
    const VDocumentCardPiece *find(VDocumentCardPart part) const;
    qreal contentHeight() const { return m_contentHeight; }

    void paint(QPainter &painter) const;

private:
    void layout(const Content &content);
    void layoutStacked(const Content &content);
    void layoutMoney(const std::vector<Money> &money, const QRectF &row, bool stacked);
    void mirror();

    QRectF m_card;
    QRectF m_inner;
    Look m_look;
    Badge m_badge;
    VIconData m_icon;
    qreal m_contentHeight = 0;
    std::vector<VDocumentCardPiece> m_pieces;
};
