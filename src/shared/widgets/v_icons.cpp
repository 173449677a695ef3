/*
 * Holds the line icons as vector drawings and paints them at any size. Each icon is described by
 * short path texts and simple shapes, which PathData and Drawing turn into two paths, one to be
 * stroked and one to be filled. The whole set is built on first use and kept; after that build()
 * hands out the paths and paint() scales them into the box. The table of drawings, the list from
 * all() and the names are all tied to the order of VIconData::Id.
 */
#include "shared/widgets/v_icons.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Appends SVG path data (M, L, H, V, C, Z and their relative forms) to a path. The drawings are
// written in that notation because it says exactly where each line and corner goes.
class PathData
{
public:
    // Keeps pointers into `data`, which must end in a null character and stay alive while run()
    // works.
    PathData(QPainterPath &path, const char *data) : m_path(path), m_p(data), m_end(data + std::strlen(data)) {}

    // Alternates between reading a letter and letting step() consume its numbers. When numbers
    // follow without a letter, the last command is repeated: "l1 0 0 1" draws two lines. After Z
    // the text has to go on with a letter or end, because closing a subpath reads no numbers.
    void run()
    {
        char command = 0;
        while (skipSpace()) {
            // The cast matters because isalpha() is undefined for negative char values.
            if (std::isalpha(static_cast<unsigned char>(*m_p)))
                command = *m_p++;
            step(command);
            // Further coordinate pairs after a move are lines.
            if (command == 'M')
                command = 'L';
            else if (command == 'm')
                command = 'l';
        }
    }

private:
    void step(char command)
    {
        // Taken before any number is read, as relative commands count from where the pen stood
        // when the command began. On an empty path this is (0, 0).
        const QPointF at = m_path.currentPosition();
        switch (command) {
        case 'M':
            m_path.moveTo(point());
            break;
        case 'm':
            m_path.moveTo(at + point());
            break;
        case 'L':
            m_path.lineTo(point());
            break;
        case 'l':
            m_path.lineTo(at + point());
            break;
        case 'H':
            m_path.lineTo(number(), at.y());
            break;
        case 'h':
            m_path.lineTo(at.x() + number(), at.y());
            break;
        case 'V':
            m_path.lineTo(at.x(), number());
            break;
        case 'v':
            m_path.lineTo(at.x(), at.y() + number());
            break;
        case 'C': {
            // Three separate initialisers run in order. Calling point() three times inside the
            // cubicTo() argument list would leave the reading order unspecified.
            const QPointF c1 = point(), c2 = point(), end = point();
            m_path.cubicTo(c1, c2, end);
            break;
        }
        case 'c': {
            const QPointF c1 = point(), c2 = point(), end = point();
            // All three points are offsets from the start of the curve, not from one another: from
            // (6, 2), "c-1.1 0 -2 0.9 -2 2" ends at (4, 4).
            m_path.cubicTo(at + c1, at + c2, at + end);
            break;
        }
        case 'Z':
        case 'z':
            m_path.closeSubpath();
            break;
        default:
            // Other SVG commands, such as arcs, are not understood. Round shapes that need them
            // are built with QPainterPath calls, as in syncArrow() and wrench().
            Q_ASSERT_X(false, "PathData", "unknown path command");
            ++m_p;
        }
    }

    bool skipSpace()
    {
        // Commas count as blanks, as SVG permits. The result tells whether any text is left.
        while (*m_p == ' ' || *m_p == ',')
            ++m_p;
        return *m_p != 0;
    }

    qreal number()
    {
        // from_chars accepts neither leading blanks nor a plus sign, so blanks are skipped first
        // and positive numbers in the data are written bare.
        skipSpace();
        // from_chars, unlike strtod, reads a point whatever the process locale says.
        double value = 0;
        const auto [end, error] = std::from_chars(m_p, m_end, value);
        Q_ASSERT(error == std::errc());
        m_p = end;
        return value;
    }

    QPointF point()
    {
        // x is read in a statement of its own because each number() call moves the read position.
        const qreal x = number();
        return {x, number()};
    }

    QPainterPath &m_path;
    const char *m_p;
    const char *m_end;
};

// The two paths of one icon, in grid units.
struct Drawing
{
    // Outlined with the pen and never filled, even where a shape is closed. Solid parts go into
    // `fill`.
    QPainterPath stroke;
    QPainterPath fill;

    // Appends to the stroke path, so calls can be chained. A text that starts with an absolute M
    // does not depend on where the previous part ended.
    Drawing &path(const char *data)
    {
        PathData(stroke, data).run();
        return *this;
    }
    Drawing &circle(qreal cx, qreal cy, qreal diameter) { return oval(stroke, cx, cy, diameter); }
    Drawing &dot(qreal cx, qreal cy, qreal diameter) { return oval(fill, cx, cy, diameter); }
    Drawing &roundedRect(qreal left, qreal top, qreal right, qreal bottom, qreal radius)
    {
        // The arguments are corners, not a size: (3, 7, 21, 19) is a rectangle 18 wide and 12
        // high.
        stroke.addRoundedRect(QRectF(QPointF(left, top), QPointF(right, bottom)), radius, radius);
        return *this;
    }
    Drawing &rect(qreal left, qreal top, qreal right, qreal bottom)
    {
        stroke.addRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
        return *this;
    }

private:
    Drawing &oval(QPainterPath &into, qreal cx, qreal cy, qreal diameter)
    {
        // Callers give a diameter while addEllipse() wants radii: a dot at (18, 11) of diameter 2
        // spans 17 to 19 and 10 to 12.
        into.addEllipse(QPointF(cx, cy), diameter / 2, diameter / 2);
        return *this;
    }
};

// A page with its top-right corner folded down, shared by the invoice and the report.
constexpr const char *foldedPage = "M14 2 L6 2 c-1.1 0 -2 0.9 -2 2 l0 16 c0 1.1 0.9 2 2 2 L18 22 "
                                   "c1.1 0 2 -0.9 2 -2 L20 8 Z M14 2 l0 6 l6 0";
// An open tray, shared by download and upload.
constexpr const char *tray = "M21 15 l0 4 c0 1.1 -0.9 2 -2 2 L5 21 c-1.1 0 -2 -0.9 -2 -2 l0 -4";

// The gear: a sixteen-point star alternating between the tooth radius and the root radius.
QPainterPath gearOutline()
{
    QPainterPath star;
    for (int k = 0; k < 16; ++k) {
        // Steps of 22.5 degrees. Even points are tooth tips and odd ones roots: k = 0 gives (20.3,
        // 12) and k = 1 about (17.73, 14.37).
        const qreal angle = k * M_PI / 8;
        const qreal r = k % 2 == 0 ? 8.3 : 6.2;
        const QPointF vertex(12 + r * std::cos(angle), 12 + r * std::sin(angle));
        if (k == 0)
            star.moveTo(vertex);
        else
            star.lineTo(vertex);
    }
    star.closeSubpath();
    return star;
}

// A ring of radius 9 from three o'clock clockwise round to half past one, with the arrow head
// at its end pointing on along the turn.
void syncArrow(QPainterPath &stroke)
{
    const qreal r = 9;
    // Starting exactly where the arc begins keeps arcTo() from adding a joining line.
    stroke.moveTo(12 + r, 12);
    // Qt counts positive angles anticlockwise, so the sweep of -315 runs clockwise and ends at 45
    // degrees, about (18.36, 5.64). The arrow head is measured from that computed point and
    // follows if the radius changes.
    stroke.arcTo(QRectF(12 - r, 12 - r, 2 * r, 2 * r), 0, -315);
    const QPointF end = stroke.currentPosition();
    stroke.moveTo(end + QPointF(0, -4));
    stroke.lineTo(end);
    stroke.lineTo(end + QPointF(-4, 0));
}

// A cloud over the lower two thirds of the grid: a flat foot and three bumps.
constexpr const char *cloudOutline = "M7 19 C4 19 2 17 2 14.5 C2 12 4 10.2 6.4 10.2 C7 6.8 9.6 5 12.5 5 "
                                     "C15.8 5 18.2 7.4 18.5 10.4 C20.6 10.7 22 12.5 22 14.7 C22 17.1 20.2 19 17.6 19 Z";

// A wrench: an open ring at the top right, then the handle down to the bottom left.
void wrench(QPainterPath &stroke)
{
    stroke.moveTo(14.7, 6.3);
    // arcTo() first draws a straight line from the current point to the start of its arc. That
    // links the arcs and lines here into one continuous outline, which the last lineTo() brings
    // back to (14.7, 6.3).
    stroke.arcTo(QRectF(13.2, 2.0, 9.0, 9.0), 200, -300);
    stroke.lineTo(17.7, 9.3);
    stroke.lineTo(6.0, 21.0);
    stroke.arcTo(QRectF(2.0, 17.0, 4.2, 4.2), 225, -180);
    stroke.lineTo(14.7, 6.3);
}

// Builds the drawing of one icon from scratch; drawing() keeps the results. The switch has no
// default, so an Id without a case comes back with two empty paths and paints nothing.
Drawing draw(VIconData::Id id)
{
    using Id = VIconData::Id;
    Drawing d;
    switch (id) {
    case Id::cart:
        // Traced through: the basket's side runs from (7, 3) to (9.7, 16.4), the curve leads to
        // (11.7, 18), the base to (19.8, 18) and the next curve to (21.8, 16.4), before the rim
        // returns through (23, 8) to (6, 8).
        d.path("M3 3 L7 3 l2.7 13.4 c0 1.1 0.9 1.6 2 1.6 l8.1 0 c1.1 0 1.8 -0.7 2 -1.6 L23 8 L6 8")
            .circle(9, 21, 3)
            .circle(19, 21, 3);
        break;
    case Id::invoice:
        d.path(foldedPage).path("M8 13 l8 0 M8 17 l5 0");
        break;
    case Id::product:
        d.path("M12 2 L21 7 L21 17 L12 22 L3 17 L3 7 Z M3 7 L12 12 L21 7 M12 12 L12 22");
        break;
    case Id::cash:
        d.roundedRect(3, 7, 21, 19, 2).path("M7 11 l10 0 M7 15 l5 0").dot(18, 11, 2);
        break;
    case Id::calendar:
        d.roundedRect(3, 4, 21, 22, 2)
            .path("M8 2 l0 4 M16 2 l0 4 M3 10 l18 0")
            .path("M8 14 l0.01 0 M12 14 l0.01 0 M16 14 l0.01 0 M8 18 l0.01 0");
        break;
    case Id::chart:
        d.path("M3 3 L3 21 L21 21 M7 16 L11 11 L14 14 L20 7");
        break;
    case Id::search:
        // The lens has radius 7, so its rim at 45 degrees lies near (15.95, 15.95), and the handle
        // starting at (16, 16) touches it.
        d.circle(11, 11, 14).path("M16 16 L21 21");
        break;
    case Id::filter:
        d.path("M4 6 l16 0 M7 12 l10 0 M10 18 l4 0");
        break;
    case Id::clock:
        d.circle(12, 12, 18).path("M12 7 L12 12 L15 14");
        break;
    case Id::user:
        d.circle(12, 8, 8).path("M4 21 l0 -1 c0 -2.8 2.2 -5 5 -5 l6 0 c2.8 0 5 2.2 5 5 l0 1");
        break;
    case Id::bell:
        d.path("M18 8 c0 -3.3 -2.7 -6 -6 -6 c-3.3 0 -6 2.7 -6 6 c0 7 -3 9 -3 9 L21 17 c0 0 -3 -2 -3 -9 Z")
            .path("M13.7 21 c-0.4 0.6 -1 1 -1.7 1 c-0.7 0 -1.3 -0.4 -1.7 -1");
        break;
    case Id::settings:
        d.circle(12, 12, 6);
        d.stroke.addPath(gearOutline());
        break;
    case Id::logout:
        // Drawn as a person's head and shoulders with a cross at the right.
        d.circle(9, 8, 8)
            .path("M2 21 l0 -1 c0 -2.8 2.2 -5 5 -5 l4 0 c2.8 0 5 2.2 5 5 l0 1")
            .path("M18 9 l4 4 M22 9 l-4 4");
        break;
    case Id::sync:
        syncArrow(d.stroke);
        break;
    case Id::wifi:
        d.path("M5 12.55 c4 -3 10 -3 14 0 M2 8.5 c6 -4.5 14 -4.5 20 0 M8.5 16.5 c2 -1.5 5 -1.5 7 0").dot(12, 20, 2);
        break;
    case Id::alert:
        // The line 0.01 long shows, through its round caps, as the dot of the exclamation mark.
        d.path("M12 9 l0 4 M12 17 l0.01 0 M10.3 3.9 L1.8 18 c-0.6 1 0.2 3 1.7 3 l17 0 c1.5 0 2.3 -2 1.7 -3 "
               "L13.7 3.9 c-0.8 -1.2 -2.6 -1.2 -3.4 0 Z");
        break;
    case Id::check:
        d.circle(12, 12, 18).path("M8 12 L11 15 L16 9");
        break;
    case Id::plus:
        d.path("M12 5 L12 19 M5 12 L19 12");
        break;
    case Id::close:
        d.path("M6 6 L18 18 M18 6 L6 18");
        break;
    case Id::trash:
        d.path("M3 6 l18 0 M9 6 L9 4 c0 -0.6 0.4 -1 1 -1 l4 0 c0.6 0 1 0.4 1 1 L15 6")
            .path("M5 6 l1 14 c0.1 1.1 0.9 2 2 2 l8 0 c1.1 0 1.9 -0.9 2 -2 l1 -14 M10 11 l0 6 M14 11 l0 6");
        break;
    case Id::edit:
        d.path("M11 4 L6 4 c-1.1 0 -2 0.9 -2 2 l0 12 c0 1.1 0.9 2 2 2 l12 0 c1.1 0 2 -0.9 2 -2 l0 -5")
            .path("M18.5 2.5 c0.8 -0.8 2.2 -0.8 3 0 c0.8 0.8 0.8 2.2 0 3 L12 15 l-4 1 l1 -4 Z");
        break;
    case Id::download:
        // The arrow's tip is at (12, 15) and its shaft rises to y = 3. Upload uses the same shaft
        // with the head at the other end.
        d.path(tray).path("M7 10 l5 5 l5 -5 M12 15 l0 -12");
        break;
    case Id::upload:
        d.path(tray).path("M17 8 l-5 -5 l-5 5 M12 3 l0 12");
        break;
    case Id::print:
        d.path("M6 9 L6 2 l12 0 l0 7")
            .path("M6 18 L4 18 c-1.1 0 -2 -0.9 -2 -2 l0 -5 c0 -1.1 0.9 -2 2 -2 l16 0 c1.1 0 2 0.9 2 2 l0 5 "
                  "c0 1.1 -0.9 2 -2 2 l-2 0")
            .rect(6, 14, 18, 22);
        break;
    case Id::chevDown:
        d.path("M6 9 L12 15 L18 9");
        break;
    case Id::chevUp:
        d.path("M6 15 L12 9 L18 15");
        break;
    case Id::chevLeft:
        // Painting never mirrors an icon. Left and right chevrons are separate drawings, and
        // callers choose between them by layout direction, as VIconButton::dsIcon() does.
        d.path("M15 6 L9 12 L15 18");
        break;
    case Id::chevRight:
        d.path("M9 6 L15 12 L9 18");
        break;
    case Id::arrowUp:
        d.path("M12 19 L12 5 M5 12 L12 5 L19 12");
        break;
    case Id::arrowDown:
        d.path("M12 5 L12 19 M19 12 L12 19 L5 12");
        break;
    case Id::menu:
        d.path("M3 6 L21 6 M3 12 L21 12 M3 18 L21 18");
        break;
    case Id::grip:
        // Six solid dots in three rows of two. The stroke path stays empty, so only the fill
        // shows.
        for (const qreal y : {6.0, 12.0, 18.0})
            d.dot(9, y, 2.8).dot(15, y, 2.8);
        break;
    case Id::eye:
        d.path("M1 12 c0 0 4 -8 11 -8 c7 0 11 8 11 8 c0 0 -4 8 -11 8 c-7 0 -11 -8 -11 -8 Z").circle(12, 12, 6);
        break;
    case Id::eyeOff:
        d.path("M9.9 4.2 c0.7 -0.1 1.4 -0.2 2.1 -0.2 c7 0 11 8 11 8 c-0.6 1.2 -1.4 2.3 -2.2 3.3")
            .path("M6.1 6.1 c-3.1 2.1 -5.1 5.9 -5.1 5.9 c0 0 4 8 11 8 c2 0 3.7 -0.6 5.2 -1.5")
            .path("M14.1 14.1 c-1.2 1.2 -3.1 1.2 -4.2 0 c-1.2 -1.2 -1.2 -3.1 0 -4.2")
            .path("M1 1 L23 23");
        break;
    case Id::exchange:
        d.path("M3 8 L21 8 M17 4 l4 4 l-4 4 M21 16 L3 16 M7 12 l-4 4 l4 4");
        break;
    case Id::inventory:
        // Four squares with sides of 7: each runs from 3 to 10 or from 14 to 21 on either axis,
        // leaving a gap of 4 between them.
        for (const qreal top : {3.0, 14.0})
            d.roundedRect(3, top, 10, top + 7, 1).roundedRect(14, top, 21, top + 7, 1);
        break;
    case Id::report:
        // Three bars standing on y = 18, with heights 3, 6 and 4.
        d.path(foldedPage).path("M8 18 l0 -3 M12 18 l0 -6 M16 18 l0 -4");
        break;
    case Id::barcode:
        d.path("M3 7 L3 5 c0 -1.1 0.9 -2 2 -2 l2 0 M17 3 l2 0 c1.1 0 2 0.9 2 2 l0 2")
            .path("M21 17 l0 2 c0 1.1 -0.9 2 -2 2 l-2 0 M7 21 L5 21 c-1.1 0 -2 -0.9 -2 -2 l0 -2")
            .path("M7 8 l0 8 M10 8 l0 8 M14 8 l0 8 M17 8 l0 8");
        break;
    case Id::shield:
        d.path("M12 2 L20 5 L20 11 c0 5 -3.4 9 -8 11 c-4.6 -2 -8 -6 -8 -11 L4 5 Z");
        break;
    case Id::mail:
        d.roundedRect(2, 5, 22, 19, 2).path("M2 7 L12 13 L22 7");
        break;
    case Id::phone:
        d.roundedRect(6, 2, 18, 22, 2).path("M11 18 l2 0");
        break;
    case Id::lock:
        d.roundedRect(4, 11, 20, 21, 2).path("M8 11 L8 7 c0 -2.2 1.8 -4 4 -4 c2.2 0 4 1.8 4 4 L16 11");
        break;
    case Id::block:
        // The slash ends about 9.05 from the centre, which just meets the rim at radius 9.
        d.circle(12, 12, 18).path("M5.6 5.6 L18.4 18.4");
        break;
    case Id::wifiOff:
        // The wifi drawing without its widest arc, with a slash across it.
        d.path("M5 12.55 c4 -3 10 -3 14 0 M8.5 16.5 c2 -1.5 5 -1.5 7 0 M2 2 L22 22").dot(12, 20, 2);
        break;
    case Id::brand:
        d.path(
             "M3 4.5 c0 -0.8 0.7 -1.5 1.5 -1.5 L12.6 3 L21 11.4 c0.8 0.8 0.8 2.2 0 3 L14.4 21 c-0.8 0.8 -2.2 0.8 -3 0 "
             "L3 12.6 Z")
            .circle(7.8, 7.8, 2.8);
        break;
    case Id::service:
        wrench(d.stroke);
        break;
    case Id::cloud:
        d.path(cloudOutline);
        break;
    case Id::folder:
        // A tab on the top left, the body below it.
        d.path("M3 6.5 c0 -0.8 0.7 -1.5 1.5 -1.5 L10 5 L12 8 L19.5 8 c0.8 0 1.5 0.7 1.5 1.5 L21 17.5 "
               "c0 0.8 -0.7 1.5 -1.5 1.5 L4.5 19 c-0.8 0 -1.5 -0.7 -1.5 -1.5 Z");
        break;
    case Id::ruler:
        d.roundedRect(2, 8, 22, 16, 1.5).path("M6 8 l0 3 M10 8 l0 4.5 M14 8 l0 3 M18 8 l0 4.5");
        break;
    case Id::translate:
        // A stroke letter and a Latin "A" beside it.
        d.path("M3 5 l9 0 M7.5 3 l0 2 M10.5 5 c-0.6 3.4 -2.8 6.4 -6.5 8.5 M5.5 8.5 c1.2 2 3 3.6 5.2 4.6")
            .path("M12.5 21 L17 10 L21.5 21 M14 17.5 l6 0");
        break;
    case Id::addCircle:
        d.circle(12, 12, 18).path("M12 8 L12 16 M8 12 L16 12");
        break;
    case Id::editNote:
        d.path("M4 6 l12 0 M4 10 l12 0 M4 14 l6 0")
            .path("M19.3 11.7 c0.6 -0.6 1.6 -0.6 2.2 0 c0.6 0.6 0.6 1.6 0 2.2 L15 20.4 l-3 0.7 l0.7 -3 Z");
        break;
    case Id::scanner:
        // The frame of a code with the scanning line across it.
        d.path("M3 7 L3 5 c0 -1.1 0.9 -2 2 -2 l2 0 M17 3 l2 0 c1.1 0 2 0.9 2 2 l0 2")
            .path("M21 17 l0 2 c0 1.1 -0.9 2 -2 2 l-2 0 M7 21 L5 21 c-1.1 0 -2 -0.9 -2 -2 l0 -2")
            .path("M2 12 L22 12 M7 8 l0 2 M12 8 l0 2 M17 8 l0 2 M7 14 l0 2 M12 14 l0 2 M17 14 l0 2");
        break;
    case Id::bank:
        d.path("M3 9 L12 3.5 L21 9 Z M6 11.5 l0 6 M10 11.5 l0 6 M14 11.5 l0 6 M18 11.5 l0 6 M4 18 L20 18 M3 21 L21 21");
        break;
    case Id::sun:
        // A disc of radius 4 and eight rays, four along the axes and four on the diagonals.
        d.circle(12, 12, 8)
            .path("M12 1.5 l0 2.5 M12 20 l0 2.5 M1.5 12 l2.5 0 M20 12 l2.5 0 M4.6 4.6 l1.8 1.8 M17.6 17.6 l1.8 1.8 "
                  "M4.6 19.4 l1.8 -1.8 M17.6 6.4 l1.8 -1.8");
        break;
    case Id::moon:
        // A crescent opening towards the top right.
        d.path("M20.5 14.5 c-1.2 0.5 -2.5 0.8 -3.9 0.8 c-5.2 0 -9.4 -4.2 -9.4 -9.4 c0 -1.4 0.3 -2.7 0.8 -3.9 "
               "c-3.6 1.4 -6.2 5 -6.2 9.1 c0 5.4 4.4 9.9 9.9 9.9 c4.2 0 7.7 -2.6 9.1 -6.2 Z");
        break;
    case Id::brightnessAuto:
        // A sun's disc with a Latin "A" in it.
        d.circle(12, 12, 18).path("M8.5 16.5 L12 7.5 L15.5 16.5 M9.7 13.5 l4.6 0");
        break;
    case Id::info:
        d.circle(12, 12, 20).path("M12 11 l0 6").dot(12, 7.5, 2);
        break;
    case Id::globe:
        d.circle(12, 12, 20)
            .path("M2 12 L22 12 M12 2 c-2.7 2.7 -4 6 -4 10 c0 4 1.3 7.3 4 10 M12 2 c2.7 2.7 4 6 4 10 c0 4 -1.3 7.3 -4 10");
        break;
    }
    return d;
}

// Each drawing is read once and shared; painting copies nothing but two implicitly shared paths.
const Drawing &drawing(VIconData icon)
{
    // A static local is initialised once, on the first call, even if several threads arrive
    // together. The loop casts 0 to count - 1 to Id and the lookup uses icon.index(), so the Ids
    // have to run from 0 without gaps.
    static const std::array<Drawing, VIcons::count> drawings = [] {
        std::array<Drawing, VIcons::count> all;
        for (int i = 0; i < VIcons::count; ++i)
            all[i] = draw(VIconData::Id(i));
        return all;
    }();
    return drawings[icon.index()];
}

} // namespace

namespace {
// Expands to Id(0), Id(1) and so on inside one initialiser list, so the array needs no
// default-made icons to be overwritten afterwards.
template <std::size_t... Index> std::array<VIconData, sizeof...(Index)> iconsInOrder(std::index_sequence<Index...>)
{
    return {VIconData(VIconData::Id(Index))...};
}
} // namespace

std::array<VIconData, VIcons::count> VIcons::all()
{
    return iconsInOrder(std::make_index_sequence<count>());
}

QString VIcons::name(VIconData icon)
{
    // The position in this table is the Id's value, so a new icon's name goes at the same place as
    // its Id. Too many names fail to compile, but too few leave null entries at the end without an
    // error.
    static const char *const names[count] = {
        "cart",      "invoice", "product",   "cash",     "calendar",  "chart",     "search",   "filter",   "clock",
        "user",      "bell",    "settings",  "logout",   "sync",      "wifi",      "alert",    "check",    "plus",
        "close",     "trash",   "edit",      "download", "upload",    "print",     "chevDown", "chevUp",   "chevLeft",
        "chevRight", "arrowUp", "arrowDown", "menu",     "grip",      "eye",       "eyeOff",   "exchange", "inventory",
        "report",    "barcode", "shield",    "mail",     "phone",     "lock",      "block",    "wifiOff",  "brand",
        "service",   "cloud",   "folder",    "ruler",    "translate", "addCircle", "editNote", "scanner",  "bank",
        "sun",       "moon",    "brightnessAuto", "info", "globe",
    };
    return QString::fromLatin1(names[icon.index()]);
}

// Appends to the caller's paths instead of replacing them, so they should come in empty unless
// shapes are to be combined. The result tells whether the icon has solid parts.
bool VIcons::build(VIconData icon, QPainterPath &stroke, QPainterPath &fill)
{
    const Drawing &d = drawing(icon);
    stroke.addPath(d.stroke);
    fill.addPath(d.fill);
    return !d.fill.isEmpty();
}

// Scales by the width of the box alone and starts at its top left corner; the height is not
// consulted.
void VIcons::paint(QPainter &painter, VIconData icon, const QRectF &box, const QColor &color, qreal strokeWidth)
{
    const qreal scale = box.width() / grid;
    // A box without width draws nothing, and the division by scale below never meets zero.
    if (scale <= 0)
        return;
    QPainterPath stroke, fill;
    const bool filled = build(icon, stroke, fill);

    // Saved and restored so that the caller's transform, pen, brush and render hints survive.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(box.topLeft());
    painter.scale(scale, scale);
    if (filled)
        painter.fillPath(fill, color);
    // The pen is scaled along with the drawing, so its width is divided by the scale first: at
    // scale 2, a width of 1.5 becomes 0.75 and shows as 1.5 again. Lines therefore keep their
    // thickness whatever the icon size.
    painter.setPen(QPen(color, strokeWidth / scale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // drawPath() also fills with the current brush, so a brush left set by the caller would flood
    // the closed outlines.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(stroke);
    painter.restore();
}
