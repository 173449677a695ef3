#pragma once

#include "core/theme/design_constants.h"

#include <QColor>

#include <array>

class QPainter;
class QPainterPath;
class QRectF;
class QString;

// One icon of the line-icon set. Values compare equal when they name the same icon.
class VIconData
{
public:
    // The icons, in their fixed order.
    enum class Id {
        cart,
        invoice,
        product,
        cash,
        calendar,
        chart,
        search,
        filter,
        clock,
        user,
        bell,
        settings,
        logout,
        sync,
        wifi,
        alert,
        check,
        plus,
        close,
        trash,
        edit,
        download,
        upload,
        print,
        chevDown,
        chevUp,
        chevLeft,
        chevRight,
        arrowUp,
        arrowDown,
        menu,
        grip,
        eye,
        eyeOff,
        exchange,
        inventory,
        report,
        barcode,
        shield,
        mail,
        phone,
        lock,
        block,
        wifiOff,
        brand,
        service,
        cloud,
        folder,
        ruler,
        translate,
        addCircle,
        editNote,
        scanner,
        bank,
        sun,
        moon,
        brightnessAuto,
        info,
        globe,
    };

    constexpr explicit VIconData(Id id) : m_id(id) {}

    constexpr Id id() const { return m_id; }
    constexpr int index() const { return int(m_id); }
    constexpr bool operator==(const VIconData &) const = default;

private:
    Id m_id;
};

// The system's own line icons, drawn in code on a 24 by 24 grid: round-capped strokes of one
// visual width at every size, and a few filled dots. They do not mirror in right-to-left
// layouts. VIcon shows one; VIcon::toIcon makes a QIcon of one for buttons and menus.
struct VIcons
{
    using Id = VIconData::Id;

    static constexpr VIconData cart{Id::cart};
    static constexpr VIconData invoice{Id::invoice};
    static constexpr VIconData product{Id::product};
    static constexpr VIconData cash{Id::cash};
    static constexpr VIconData calendar{Id::calendar};
    static constexpr VIconData chart{Id::chart};
    static constexpr VIconData search{Id::search};
    static constexpr VIconData filter{Id::filter};
    static constexpr VIconData clock{Id::clock};
    static constexpr VIconData user{Id::user};
    static constexpr VIconData bell{Id::bell};
    static constexpr VIconData settings{Id::settings};
    static constexpr VIconData logout{Id::logout};
    static constexpr VIconData sync{Id::sync};
    static constexpr VIconData wifi{Id::wifi};
    static constexpr VIconData alert{Id::alert};
    static constexpr VIconData check{Id::check};
    static constexpr VIconData plus{Id::plus};
    static constexpr VIconData close{Id::close};
    static constexpr VIconData trash{Id::trash};
    static constexpr VIconData edit{Id::edit};
    static constexpr VIconData download{Id::download};
    static constexpr VIconData upload{Id::upload};
    static constexpr VIconData print{Id::print};
    static constexpr VIconData chevDown{Id::chevDown};
    static constexpr VIconData chevUp{Id::chevUp};
    static constexpr VIconData chevLeft{Id::chevLeft};
    static constexpr VIconData chevRight{Id::chevRight};
    static constexpr VIconData arrowUp{Id::arrowUp};
    static constexpr VIconData arrowDown{Id::arrowDown};
    static constexpr VIconData menu{Id::menu};
    static constexpr VIconData grip{Id::grip};
    static constexpr VIconData eye{Id::eye};
    static constexpr VIconData eyeOff{Id::eyeOff};
    static constexpr VIconData exchange{Id::exchange};
    static constexpr VIconData inventory{Id::inventory};
    static constexpr VIconData report{Id::report};
    static constexpr VIconData barcode{Id::barcode};
    static constexpr VIconData shield{Id::shield};
    static constexpr VIconData mail{Id::mail};
    static constexpr VIconData phone{Id::phone};
    static constexpr VIconData lock{Id::lock};
    static constexpr VIconData block{Id::block};
    static constexpr VIconData wifiOff{Id::wifiOff};
    static constexpr VIconData brand{Id::brand};         // a price tag
    static constexpr VIconData service{Id::service};     // a wrench
    static constexpr VIconData cloud{Id::cloud};         // the server's copy
    static constexpr VIconData folder{Id::folder};       // a parent in a tree
    static constexpr VIconData ruler{Id::ruler};         // a unit of measure
    static constexpr VIconData translate{Id::translate}; // a name in the other language
    static constexpr VIconData addCircle{Id::addCircle}; // add a new choice
    static constexpr VIconData editNote{Id::editNote};   // a changed row
    static constexpr VIconData scanner{Id::scanner};     // scan a code
    static constexpr VIconData bank{Id::bank};
    static constexpr VIconData sun{Id::sun};
    static constexpr VIconData moon{Id::moon};
    static constexpr VIconData brightnessAuto{Id::brightnessAuto};
    static constexpr VIconData info{Id::info};
    static constexpr VIconData globe{Id::globe};

    static constexpr int count = int(Id::globe) + 1;
    // The grid the drawings are made on.
    static constexpr qreal grid = 24;

    // Every icon, in order.
    static std::array<VIconData, count> all();
    // The icon's name as the code spells it ("chevLeft").
    static QString name(VIconData icon);

    // Appends the icon's primitives, in grid units, to two empty paths; true when it put
    // anything into the fill path (the dots of cash, wifi, grip and wifiOff).
    static bool build(VIconData icon, QPainterPath &stroke, QPainterPath &fill);

    // Draws the icon into the square of `box`'s width at its top left: the dots first, then the
    // strokes, `strokeWidth` logical pixels wide whatever the size.
    static void paint(QPainter &painter, VIconData icon, const QRectF &box, const QColor &color,
                      qreal strokeWidth = AppStroke::icon);
};
