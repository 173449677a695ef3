#pragma once

#include "shared/widgets/v_icons.h"

#include <QColor>
#include <QMargins>
#include <QPushButton>

#include <optional>

class QVBoxLayout;

// One door of a hub screen (purchasing, human resources): a tinted icon tile, the title over a
// dim subtitle and a chevron at the end; the whole card is the button and pushes its route by
// name. Named "<namePrefix><route>".
class VHubCard : public QPushButton
{
    Q_OBJECT
public:
    struct Entry
    {
        const char *route;
        QString titleEn;
        QString titleAr;
        QString subtitleEn;
        QString subtitleAr;
        VIconData icon;
        // None: the primary colour on the primary container at half strength.
        std::optional<QColor> color;
    };

    VHubCard(const Entry &entry, const QString &namePrefix, QWidget *parent);

    // The scrolling column a hub lays its doors in, added to the screen's column to fill the
    // rest of it: the returned layout takes the cards, 12 apart, inside `margins`.
    static QVBoxLayout *addDoorColumn(QWidget *screen, QVBoxLayout *column, const QMargins &margins);

protected:
    void paintEvent(QPaintEvent *event) override;
};
