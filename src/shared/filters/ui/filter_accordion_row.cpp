/*
 * Builds an accordion row: a clickable header with icon, title, summary and chevron, an optional
 * body and an optional divider. A tap only calls m_onTap; the open state changes through
 * setExpanded, which either animates or jumps to the end state through settle. While animating,
 * RevealBox reports a growing or shrinking height to the layout and its child stays at natural
 * height, clipped from below. When the height animation finishes, settle lifts the height limit
 * and hides a closed body.
 */
#include "shared/filters/ui/filter_accordion_row.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_start_end_margins.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <optional>

namespace {
constexpr int paddingX = 16;
constexpr int paddingY = 10;
constexpr int iconBox = 32;
constexpr int iconGlyph = 18;
constexpr int filterAccordionRowGap = 12;
constexpr int chevronSize = 18;
// The body and the closing divider line up under the title: the icon box and the gap after it.
constexpr int bodyIndent = paddingX + iconBox + filterAccordionRowGap;
constexpr int bodyBottom = 12;

// The chevron at the end of the header: towards the end side when closed, down when open.
class Chevron : public QWidget
{
public:
    explicit Chevron(QWidget *parent) : QWidget(parent) { setFixedSize(chevronSize, chevronSize); }
    qreal turn() const { return m_turn; }
    void setTurn(qreal turn)
    {
        m_turn = turn;
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // With the origin at the centre the glyph turns in place, which is why its rectangle
        // starts at minus half the size.
        p.translate(width() / 2.0, height() / 2.0);
        // A quarter turn clockwise takes "›" down; in right-to-left "‹" turns the other way.
        p.rotate((rtl ? -90.0 : 90.0) * m_turn);
        VIcons::paint(p, rtl ? VIcons::chevLeft : VIcons::chevRight,
                      QRectF(-width() / 2.0, -height() / 2.0, width(), height()),
                      AppTheme::of(this).colorScheme.onSurfaceVariant);
    }

private:
    // 0 is closed and 1 is open; values between are steps of the animation.
    qreal m_turn = 0;
};

// Shows as much of its child, from the top, as the reveal asks for; all of it when the reveal
// is off. The child keeps its natural height meanwhile, so its editors never squeeze.
class RevealBox : public QWidget
{
public:
    RevealBox(QWidget *child, QWidget *parent) : QWidget(parent), m_child(child)
    {
        child->setParent(this);
        child->installEventFilter(this);
    }
    int naturalHeight(int width) const
    {
        return m_child->hasHeightForWidth() ? m_child->heightForWidth(width) : m_child->sizeHint().height();
    }
    void setReveal(std::optional<int> height)
    {
        // Without a value the child decides the height again. The child is laid out at once as
        // well, because a change of reveal need not bring a resize event.
        m_reveal = height;
        updateGeometry();
        layoutChild();
    }
    QSize sizeHint() const override
    {
        QSize s = m_child->sizeHint();
        if (m_reveal)
            s.setHeight(*m_reveal);
        return s;
    }
    QSize minimumSizeHint() const override
    {
        QSize s = m_child->minimumSizeHint();
        if (m_reveal)
            s.setHeight(*m_reveal);
        return s;
    }
    // Off during a reveal, so the layout takes the height from the size hints, which then both
    // return the reveal.
    bool hasHeightForWidth() const override { return !m_reveal && m_child->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_reveal ? *m_reveal : naturalHeight(width); }

protected:
    void resizeEvent(QResizeEvent *) override { layoutChild(); }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The child sits in no layout of this box, so its changed size has to be passed on by
        // hand. The event is not consumed, and the child's own layout still handles it.
        if (watched == m_child && event->type() == QEvent::LayoutRequest) {
            updateGeometry();
            layoutChild();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    // With a natural height of 200 and a reveal of 80 the child is 200 high and the box shows its
    // top 80.
    void layoutChild() { m_child->setGeometry(0, 0, width(), m_reveal ? naturalHeight(width()) : height()); }

    QWidget *m_child;
    std::optional<int> m_reveal;
};

// The hairline under a row, starting under the title on the start side.
class IndentedDivider : public QWidget
{
public:
    explicit IndentedDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // In a row 300 wide the line covers x 60 to 299, or 0 to 239 when mirrored for
        // right-to-left.
        const QRect line = QStyle::visualRect(layoutDirection(), rect(), rect().adjusted(bodyIndent, 0, 0, 0));
        p.fillRect(line, AppTheme::of(this).colorScheme.outlineVariant);
    }
};
} // namespace

// Members are built in the order the class declares them, so m_header must be declared before
// m_icon, m_summary and m_chevron, which take it as their parent.
FilterAccordionRow::FilterAccordionRow(Options options, QWidget *parent)
    : QWidget(parent), m_header(new QWidget(this)), m_icon(new QLabel(m_header)), m_iconData(options.icon),
      m_iconColor(options.iconColor), m_summary(new QLabel(options.summary, m_header)),
      m_chevron(new Chevron(m_header)), m_onTap(std::move(options.onTap)), m_expanded(options.expanded)
{
    setObjectName(QStringLiteral("filterAccordionRow"));
    const AppTheme &theme = AppTheme::of(this);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_header->setObjectName(QStringLiteral("filterAccordionHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->installEventFilter(this);
    auto *line = new QHBoxLayout(m_header);
    line->setContentsMargins(paddingX, paddingY, paddingX, paddingY);
    line->setSpacing(filterAccordionRowGap);
    m_icon->setFixedSize(iconBox, iconBox);
    m_icon->setAlignment(Qt::AlignCenter);
    paintIcon();
    line->addWidget(m_icon);
    auto *title = new QLabel(options.title, m_header);
    title->setObjectName(QStringLiteral("filterAccordionTitle"));
    title->setTextFormat(Qt::PlainText);
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    line->addWidget(title);
    m_summary->setObjectName(QStringLiteral("filterAccordionSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setAlignment(Qt::AlignTrailing | Qt::AlignVCenter);
    m_summary->setMinimumWidth(1);
    // With the width hint ignored and the only stretch in the line, the summary takes whatever
    // room is left, and a long text cannot widen the row.
    m_summary->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    QPalette muted = m_summary->palette();
    muted.setColor(QPalette::WindowText, theme.colorScheme.onSurfaceVariant);
    m_summary->setPalette(muted);
    line->addWidget(m_summary, 1);
    line->addWidget(m_chevron);
    column->addWidget(m_header);

    // The margins sit on an inner widget, so they are revealed together with the body. Adding
    // options.body to its layout makes the row the owner of the body.
    if (options.body) {
        auto *indented = new QWidget;
        auto *indent = new QVBoxLayout(indented);
        indent->addWidget(options.body);
        VStartEndMargins::apply(indent, bodyIndent, 0, paddingX, bodyBottom);
        m_body = new RevealBox(indented, this);
        m_body->setObjectName(QStringLiteral("filterAccordionBody"));
        column->addWidget(m_body);
    }
    if (!options.isLast) {
        auto *divider = new IndentedDivider(this);
        divider->setObjectName(QStringLiteral("filterAccordionDivider"));
        column->addWidget(divider);
    }
    // Puts chevron and body into their initial state without an animation.
    settle();
}

void FilterAccordionRow::paintIcon()
{
    const QColor color = m_iconColor.value_or(AppTheme::of(this).colorScheme.primary);
    m_icon->setPixmap(VIcon::toPixmap(m_iconData, iconGlyph, color));
    QColor tint = color;
    tint.setAlphaF(0.12);
    // The name has to include alpha, or the tint would be painted as the full colour.
    m_icon->setStyleSheet(QStringLiteral("background:%1;border-radius:8px;").arg(tint.name(QColor::HexArgb)));
}

void FilterAccordionRow::setSummary(const QString &summary)
{
    m_summary->setText(summary);
}

void FilterAccordionRow::setIconColor(const std::optional<QColor> &color)
{
    // Skips rendering the pixmap and setting the style sheet again when nothing changes.
    if (color == m_iconColor)
        return;
    m_iconColor = color;
    paintIcon();
}

qreal FilterAccordionRow::chevronTurn() const
{
    return static_cast<Chevron *>(m_chevron)->turn();
}

void FilterAccordionRow::setExpanded(bool expanded)
{
    if (expanded == m_expanded)
        return;
    m_expanded = expanded;
    // A hidden row, or a duration of zero, goes straight to the end state.
    if (isVisible() && AppMotion::duration(expandDuration).count() > 0)
        animate();
    else
        settle();
}

void FilterAccordionRow::settle()
{
    // stop() does not emit finished, so this cannot call settle again. The animations exist only
    // after the first animate, hence the null checks.
    if (m_size)
        m_size->stop();
    if (m_turn)
        m_turn->stop();
    static_cast<Chevron *>(m_chevron)->setTurn(m_expanded ? 1 : 0);
    // The reveal is lifted even when closing: the hidden body takes no room, and it has its
    // natural height when shown next.
    if (m_body) {
        static_cast<RevealBox *>(m_body)->setReveal(std::nullopt);
        m_body->setVisible(m_expanded);
    }
}

int FilterAccordionRow::naturalBodyHeight() const
{
    // Needs a body; animate calls this only once it has one. The row's width stands in while the
    // body's is 0.
    return static_cast<RevealBox *>(m_body)->naturalHeight(m_body->width() > 0 ? m_body->width() : width());
}

void FilterAccordionRow::animate()
{
    if (!m_turn) {
        m_turn = AppMotion::makeAnimation(this, chevronDuration);
        connect(m_turn, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            // The target is read on every step, so one connection serves both directions. Closing
            // from 0.4, a value of 0.5 gives 0.4 + (0 - 0.4) * 0.5 = 0.2.
            const qreal target = m_expanded ? 1 : 0;
            static_cast<Chevron *>(m_chevron)->setTurn(m_fromTurn + (target - m_fromTurn) * value.toReal());
        });
    }
    // Taken before the restart, since the handler above computes each step from it.
    m_fromTurn = chevronTurn();
    m_turn->stop();
    m_turn->setDuration(int(AppMotion::duration(chevronDuration).count()));
    m_turn->start();

    // Without a body only the chevron moves, and its handler brings it to the target.
    if (!m_body)
        return;
    auto *box = static_cast<RevealBox *>(m_body);
    if (!m_size) {
        m_size = AppMotion::makeAnimation(this, expandDuration, QEasingCurve::OutCubic);
        connect(m_size, &QVariantAnimation::valueChanged, this, [this, box](const QVariant &value) {
            // Measured anew on every step, so a body that changes while opening still ends at its
            // right height. From 40 towards 200, a value of 0.5 gives 120.
            const int target = m_expanded ? naturalBodyHeight() : 0;
            box->setReveal(int(std::lround(m_fromHeight + (target - m_fromHeight) * value.toReal())));
        });
        connect(m_size, &QVariantAnimation::finished, this, &FilterAccordionRow::settle);
    }
    // From what shows now, so a tap in the middle of a change turns it around smoothly.
    m_fromHeight = m_body->isVisible() ? m_body->height() : 0;
    // Set before show, so a body opening from 0 does not appear at full height first.
    box->setReveal(m_fromHeight);
    m_body->show();
    m_size->stop();
    m_size->setDuration(int(AppMotion::duration(expandDuration).count()));
    m_size->start();
}

bool FilterAccordionRow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_header && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Letting go outside the header cancels the tap. Releases of other buttons do nothing but
        // are consumed too.
        if (mouse->button() == Qt::LeftButton && m_header->rect().contains(mouse->position().toPoint()) && m_onTap)
            m_onTap();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
