/*
 * Builds the summary above the list of differences from one DivergenceSummary. The constructor
 * first derives the colour from the match percentage, then stacks the score panel, the notes and a
 * row of tiles, and buildScorePanel() and buildTile() make the parts it places. Nothing is
 * refreshed later: there is no setter, so new figures need a new header. The two private frame
 * classes just paint backgrounds, and the labels and icons are their children, drawn on top.
 */
#include "features/reconcile/ui/widgets/summary_header.h"

#include "core/theme/app_theme.h"
#include "core/theme/divergence_colors.h"
#include "features/reconcile/ui/widgets/divergence_looks.h"
#include "features/reconcile/ui/widgets/reconcile_note.h"
#include "features/reconcile/ui/widgets/reconcile_words.h"
#include "features/reconcile/ui/widgets/score_ring.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The tinted panel behind the percentage: a soft gradient of its colour with a border of it.
class ScorePanel : public QWidget
{
public:
    // Neither frame class here has Q_OBJECT, as they declare no signals or slots. Adding some
    // would also mean including the moc output in this source file.
    ScorePanel(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The gradient runs corner to corner of the current rectangle, so it follows a resize; the
        // colour fades from 0.16 at the top left to 0.04 at the bottom right.
        QLinearGradient gradient(rect().topLeft(), rect().bottomRight());
        QColor strong = m_color;
        strong.setAlphaF(0.16);
        QColor soft = m_color;
        soft.setAlphaF(0.04);
        gradient.setColorAt(0, strong);
        gradient.setColorAt(1, soft);
        QColor edge = m_color;
        edge.setAlphaF(0.5);
        painter.setPen(QPen(edge, 1));
        painter.setBrush(gradient);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 16, 16);
    }

private:
    QColor m_color;
};

// A metric tile's frame: the card colour, or the primary's tint when it is highlighted.
class TileFrame : public QWidget
{
public:
    TileFrame(bool highlighted, QWidget *parent) : QWidget(parent), m_highlighted(highlighted) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // The theme is looked up on each paint and not stored, so a repaint after a theme change
        // uses the new colours.
        const AppTheme &theme = AppTheme::of(this);
        QColor fill = theme.mode.card;
        QColor edge = theme.mode.border;
        if (m_highlighted) {
            fill = theme.colorScheme.primary;
            fill.setAlphaF(0.12);
            edge = theme.colorScheme.primary;
        }
        painter.setPen(QPen(edge, 1));
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }

private:
    bool m_highlighted;
};

} // namespace

// m_color is set in the initialiser list because buildScorePanel() already uses it for the panel,
// the ring and the figure.
SummaryHeader::SummaryHeader(const DivergenceSummary &summary, QWidget *parent)
    : QWidget(parent), m_color(DivergenceLooks::percentageColor(DivergenceLooks::matchPercentage(summary)))
{
    setObjectName(QStringLiteral("reconcileSummary"));
    // By now the base class has its parent, from which a Qt widget inherits its layout direction,
    // and with it the language chosen here.
    const ReconcileWords words(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    column->addWidget(buildScorePanel(summary));

    auto *protect =
        new ReconcileNote(VIcons::shield, DivergenceColors::red, words.protectTitle(), words.protectText(), this);
    protect->setObjectName(QStringLiteral("reconcileProtectNote"));
    column->addWidget(protect);
    // For a complete fetch m_partial stays null, so callers of partialNote() have to check it. A
    // missing reason is passed on as an empty string, for which partialNote() in ReconcileWords
    // has its own phrase.
    if (summary.partial) {
        m_partial = new ReconcileNote(VIcons::alert, DivergenceColors::orange, std::nullopt,
                                      words.partialNote(summary.partialReason.value_or(QString())), this);
        m_partial->setObjectName(QStringLiteral("reconcilePartialNote"));
        column->addWidget(m_partial);
    }

    auto *tiles = new QHBoxLayout;
    tiles->setSpacing(8);
    tiles->addWidget(
        buildTile(u"reconcileLocalTile"_qs, VIcons::phone, summary.totalLocalRows, words.localRows(), false), 1);
    tiles->addWidget(
        buildTile(u"reconcileServerTile"_qs, VIcons::cloud, summary.totalServerRows, words.serverRows(), false), 1);
    // This tile is highlighted when there is something to fix: a count of 0 leaves it looking like
    // the other two. The equal stretch of 1 shares the row's width evenly among the three.
    tiles->addWidget(buildTile(u"reconcileSafeTile"_qs, VIcons::service, summary.safeAutoFixable, words.safeToFix(),
                               summary.safeAutoFixable > 0),
                     1);
    column->addLayout(tiles);
}

QWidget *SummaryHeader::buildScorePanel(const DivergenceSummary &summary)
{
    const ReconcileWords words(this);
    // Worked out from the same summary as m_color, so the figure, the ring and the colour agree.
    const double percentage = DivergenceLooks::matchPercentage(summary);
    m_panel = new ScorePanel(m_color, this);
    auto *row = new QHBoxLayout(m_panel);
    row->setContentsMargins(16, 14, 16, 14);
    row->setSpacing(16);
    m_ring = new ScoreRing(percentage, m_color, m_panel);
    m_ring->setObjectName(QStringLiteral("reconcileScoreRing"));
    row->addWidget(m_ring, 0, Qt::AlignVCenter);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(new VText(words.matchRate(), AppTextStyle::fromMetrics(AppTypeScale::labelMedium, {}), m_panel));
    // The text is rounded to one decimal, while the ring decides on the unrounded value: 99.46
    // reads "99.5%" but still gets the sync icon, because it is below 99.5.
    m_percentage = new VText(QString::number(percentage, 'f', 1) + u"%"_qs,
                             AppTextStyle::fromMetrics(AppTypeScale::headlineMedium, m_color).withWeight(900), m_panel);
    m_percentage->setObjectName(QStringLiteral("reconcilePercentage"));
    texts->addWidget(m_percentage);
    m_counts = new VText(words.matchCounts(summary.inSyncCount, summary.divergenceCount),
                         AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), m_panel);
    m_counts->setObjectName(QStringLiteral("reconcileCounts"));
    texts->addWidget(m_counts);
    row->addLayout(texts, 1);
    return m_panel;
}

// The object name also names the figure inside: "reconcileLocalTile" gives
// "reconcileLocalTileValue". Changing a tile's name therefore changes both names that a lookup
// with findChild() would use.
QWidget *SummaryHeader::buildTile(const QString &name, VIconData icon, qint64 value, const QString &label,
                                  bool highlighted)
{
    auto *tile = new TileFrame(highlighted, this);
    tile->setObjectName(name);
    const QColor tone = highlighted ? AppTheme::of(this).colorScheme.primary : QColor();
    auto *column = new QVBoxLayout(tile);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(2);
    // Without the highlight, tone is an invalid QColor, so the icon takes the ambient colour
    // explicitly instead.
    column->addWidget(new VIcon(icon, 18, highlighted ? tone : VIcon::ambientColor(this), tile), 0, Qt::AlignHCenter);
    auto *figure = new VText(QString::number(value),
                             AppTextStyle::fromMetrics(AppTypeScale::titleLarge, tone).withWeight(800), tile);
    figure->setObjectName(name + u"Value"_qs);
    figure->setAlignment(Qt::AlignHCenter);
    column->addWidget(figure);
    auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, AppColors::muted), tile);
    caption->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    return tile;
}
