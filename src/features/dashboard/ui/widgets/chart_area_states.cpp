/*
 * Stacks a loading, an empty, a failed and a chart page in one area and shows one at a time.
 * show() records the view and switches the page, while setMessage() changes only the texts, so the
 * two can be called in either order. The spinner's animation follows its visibility: being shown
 * starts it, being hidden stops it, and each new value repaints the ring.
 */
#include "features/dashboard/ui/widgets/chart_area_states.h"

#include "core/theme/app_motion.h"
#include "core/theme/app_theme.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_text.h"

#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {
constexpr std::chrono::milliseconds spinnerTurn{1000};
constexpr int emptyIconEdge = 32;

VText *chartMessage(QWidget *parent)
{
    auto *text = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), parent);
    text->setThemedColor(AppColors::withOpacity(AppColors::muted, 0.9), AppColors::withOpacity(AppColors::darkInk2, 0.8));
    text->setAlignment(Qt::AlignCenter);
    return text;
}
} // namespace

// The message texts are created as children of m_empty and m_failed, so those members must stay
// declared before them in the header: members are initialised in declaration order. `chart` must
// not be null.
ChartAreaStates::ChartAreaStates(const QString &namePrefix, QWidget *chart, VIconData emptyIcon, QWidget *parent)
    : QWidget(parent), m_pages(new QStackedLayout(this)), m_loading(new QWidget(this)), m_empty(new QWidget(this)),
      m_failed(new QWidget(this)), m_chart(chart), m_emptyText(chartMessage(m_empty)), m_failedText(chartMessage(m_failed))
{
    m_loading->setObjectName(namePrefix + QStringLiteral("Loading"));
    m_empty->setObjectName(namePrefix + QStringLiteral("Empty"));
    m_failed->setObjectName(namePrefix + QStringLiteral("Failed"));

    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->addWidget(new ChartSpinner(m_loading), 0, Qt::AlignCenter);

    auto *emptyColumn = new QVBoxLayout(m_empty);
    emptyColumn->addStretch(1);
    auto *icon = new VIcon(emptyIcon, emptyIconEdge, m_empty);
    icon->setColor(AppColors::withOpacity(AppColors::muted, 0.5));
    emptyColumn->addWidget(icon, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(8);
    emptyColumn->addWidget(m_emptyText);
    emptyColumn->addStretch(1);

    auto *failedColumn = new QVBoxLayout(m_failed);
    failedColumn->addStretch(1);
    failedColumn->addWidget(m_failedText);
    failedColumn->addStretch(1);

    m_pages->addWidget(m_loading);
    m_pages->addWidget(m_empty);
    m_pages->addWidget(m_failed);
    // From here the chart is a child of this widget and is deleted with it.
    m_chart->setParent(this);
    m_pages->addWidget(m_chart);
    show(View::loading);
}

// This overload hides QWidget::show() for callers holding a ChartAreaStates, who make the widget
// itself visible with setVisible(true).
void ChartAreaStates::show(View view)
{
    m_view = view;
    switch (view) {
    case View::loading:
        m_pages->setCurrentWidget(m_loading);
        break;
    case View::empty:
        m_pages->setCurrentWidget(m_empty);
        break;
    case View::failed:
        m_pages->setCurrentWidget(m_failed);
        break;
    case View::chart:
        m_pages->setCurrentWidget(m_chart);
        break;
    }
}

void ChartAreaStates::setMessage(const QString &message)
{
    m_emptyText->setText(message);
    m_failedText->setText(message);
}

QString ChartAreaStates::message() const
{
    return m_emptyText->text();
}

ChartSpinner::ChartSpinner(QWidget *parent) : QWidget(parent), m_turn(new QVariantAnimation(this))
{
    setFixedSize(edge, edge);
    m_turn->setStartValue(0.0);
    m_turn->setEndValue(360.0);
    // Loops until stop() is called, which hideEvent() does.
    m_turn->setLoopCount(-1);
    connect(m_turn, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

// The duration is asked for at each show, so a change of the motion setting takes effect the next
// time the spinner appears. At zero the animation is not started and the ring stays still.
void ChartSpinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const std::chrono::milliseconds turn = AppMotion::duration(spinnerTurn);
    if (turn.count() > 0) {
        m_turn->setDuration(int(turn.count()));
        m_turn->start();
    }
}

void ChartSpinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_turn->stop();
}

void ChartSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A stopped animation keeps its last value, so the angle is taken from it only while it runs;
    // otherwise the ring rests at 0.
    const qreal angle = m_turn->state() == QAbstractAnimation::Running ? m_turn->currentValue().toReal() : 0;
    painter.setPen(QPen(AppTheme::of(this).colorScheme.primary, 2, Qt::SolidLine, Qt::RoundCap));
    // Inset by 3, the 24 wide widget holds a ring 18 across, and the pen, reaching 1 beyond it, is
    // not cut off. At 90 degrees the arc starts at -1440 sixteenths, a quarter turn clockwise.
    const QRectF ring = QRectF(rect()).adjusted(3, 3, -3, -3);
    // A three-quarter arc that turns; Qt counts angles in sixteenths, anticlockwise.
    painter.drawArc(ring, int(-angle * 16), 270 * 16);
}
