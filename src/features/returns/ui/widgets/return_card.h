#pragma once

#include "core/theme/app_colors.h"

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

#include <optional>
#include <vector>

class AppLocalizations;
class QPainter;
class QWidget;
struct ReturnRecord;

// The parts of a return's card, in the order they are laid out.
enum class ReturnCardPart { tile, number, status, personIcon, contact, date, amount };

// One placed part of a card: where it goes and what it shows.
struct ReturnCardPiece
{
    ReturnCardPart part;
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

// One return in the list: at the start a tile with the return icon in the status colour; in the
// middle its number (monospaced, bold) with its status badge, the customer's or supplier's name
// when there is one, and the return date; at the end the total. Worked out once per paint, laid
// out from the start edge and mirrored right to left. Every card of a list has one height, that
// of a card with a name; a card without one centres its lines.
class ReturnCard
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

    static constexpr qreal padding = 12;
    static constexpr qreal tileSide = 44;

    ReturnCard(const QRectF &card, const ReturnRecord &record, const std::optional<QString> &contactName,
               const Look &look);

    // The height of every card, padding included.
    static qreal height(const Look &look);

    const std::vector<ReturnCardPiece> &pieces() const { return m_pieces; }
    const ReturnCardPiece *find(ReturnCardPart part) const;
    qreal contentHeight() const { return m_contentHeight; }

    void paint(QPainter &painter) const;

private:
    void layout(const ReturnRecord &record, const std::optional<QString> &contactName);
    void mirror();

    QRectF m_card;
    QRectF m_inner;
    Look m_look;
    qreal m_contentHeight = 0;
    std::vector<ReturnCardPiece> m_pieces;
};
