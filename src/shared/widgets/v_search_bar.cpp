/*
 * Draws a rounded search input and turns typing into a delayed signal. A binding ties the line
 * edit to a controller, whose textChanged reaches onTextChanged; that swaps the end of the row
 * when the text becomes empty or stops being so, and restarts a one-shot timer that emits
 * `changed`. Focus takes a separate path: an event filter on the edit starts an animation, and
 * paintEvent blends border and glow by its progress. refreshColors fixes the edit's height, which
 * the size hints build on, so it has to run before they are asked.
 */
#include "shared/widgets/v_search_bar.h"

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/utils/search_text.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_text_binding.h"
#include "shared/widgets/v_text_controller.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {
constexpr int startGap = 12;
constexpr int searchIconEdge = 18;
constexpr int searchIconGap = 8;
constexpr int trailingGap = 12;
constexpr int clearEdge = 36;
constexpr int clearIconEdge = 16;
constexpr int inputPaddingY = 11;
constexpr qreal searchFontSize = 13;
constexpr qreal searchLineHeight = 1.6;
constexpr qreal glowAlpha = 0.12;

class EventLoopTimer : public VSearchBar::Timer
{
public:
    EventLoopTimer()
    {
        m_timer.setSingleShot(true);
        // m_timer is its own connection context, so the lambda cannot run once the timer member is
        // gone.
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            if (m_fire)
                m_fire();
        });
    }

    void start(std::chrono::milliseconds interval, std::function<void()> fire) override
    {
        m_fire = std::move(fire);
        m_timer.start(interval);
    }
    void stop() override { m_timer.stop(); }
    bool isActive() const override { return m_timer.isActive(); }

private:
    QTimer m_timer;
    std::function<void()> m_fire;
};

// Mixes each channel linearly, alpha included: t 0 gives `from`, 1 gives `to`, and a channel going
// from 0.2 to 0.8 stands at 0.5 for t 0.5.
QColor blend(const QColor &from, const QColor &to, qreal t)
{
    return QColor::fromRgbF(float(from.redF() + (to.redF() - from.redF()) * t),
                            float(from.greenF() + (to.greenF() - from.greenF()) * t),
                            float(from.blueF() + (to.blueF() - from.blueF()) * t),
                            float(from.alphaF() + (to.alphaF() - from.alphaF()) * t));
}

// Without a catalogue the answer is false, so the callers fall back to their English words.
bool catalogueIsArabic()
{
    const AppLocalizations *messages = AppLocalizations::of();
    return messages && !messages->isEnglish();
}
} // namespace

VSearchBar::VSearchBar(VTextController *controller, QWidget *parent)
    : QWidget(parent), m_controller(controller ? controller : new VTextController(this)), m_edit(new QLineEdit(this)),
      m_clear(new VIconButton(VIcons::close, QString(), VButtonVariant::ghost, this)),
      m_trailingGap(new QSpacerItem(trailingGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum)),
      m_binding(new VTextBinding(this)), m_timer(std::make_unique<EventLoopTimer>()),
      m_focusAnimation(new QVariantAnimation(this))
{
    m_edit->setMaxLength(SearchText::maxLength);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(glowSpread, glowSpread, glowSpread, glowSpread);
    row->setSpacing(0);
    row->addSpacing(startGap);
    auto *searchIcon = new VIcon(VIcons::search, searchIconEdge, AppColors::muted, this);
    searchIcon->setObjectName(QStringLiteral("searchBarIcon"));
    row->addWidget(searchIcon, 0, Qt::AlignVCenter);
    row->addSpacing(searchIconGap);

    m_edit->setObjectName(QStringLiteral("searchBarInput"));
    m_edit->setFrame(false);
    m_edit->setTextMargins(0, 0, 0, 0);
    // The focus proxy below hands the bar's focus to the input, so focus changes have to be
    // watched there.
    m_edit->installEventFilter(this);
    row->addWidget(m_edit, 1, Qt::AlignVCenter);

    m_clear->setObjectName(QStringLiteral("searchBarClear"));
    m_clear->setEdge(clearEdge);
    m_clear->setIconEdge(clearIconEdge);
    m_clear->setColor(AppColors::muted);
    // Clearing must not take the focus away from the input.
    m_clear->setFocusPolicy(Qt::TabFocus);
    m_clear->setOnPressed([this] { onClear(); });
    row->addWidget(m_clear, 0, Qt::AlignVCenter);
    row->addItem(m_trailingGap);
    setFocusProxy(m_edit);

    m_focusAnimation->setDuration(int(lookDuration.count()));
    connect(m_focusAnimation, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_focusProgress = value.toReal();
        update();
    });

    m_binding->attach(m_edit);
    m_binding->setController(m_controller);
    // Connected after the binding has its controller, so nothing signalled during that setup
    // starts a report; text already present is read directly below.
    connect(m_controller, &VTextController::textChanged, this, &VSearchBar::onTextChanged);
    // Enter only ends the editing; the search itself follows the typing.
    connect(m_edit, &QLineEdit::returnPressed, m_edit, [this] { m_edit->clearFocus(); });
    m_hasText = !m_controller->text().isEmpty();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    refreshTrailing();
    refreshLocalizedTexts();
    refreshColors();
}

VSearchBar::~VSearchBar()
{
    // A report still waiting is dropped with the bar.
    m_timer->stop();
}

// The bar's layout already holds a margin of glowSpread, so it is taken off here: with side 16 the
// row margin is 13 and the box starts 3 further in, at 16; vertically 9 plus 3 makes 12. The
// returned layout has no parent, so the caller has to install it.
QVBoxLayout *VSearchBar::listRow(VSearchBar *bar, int side)
{
    auto *row = new QVBoxLayout;
    row->setContentsMargins(side - glowSpread, 12 - glowSpread, side - glowSpread, 12 - glowSpread);
    row->addWidget(bar);
    return row;
}

QString VSearchBar::defaultHint()
{
    return catalogueIsArabic() ? QStringLiteral("بحث") : QStringLiteral("Search");
}

// No value brings the default word back; an empty string counts as a value and leaves the
// placeholder blank.
void VSearchBar::setHint(const std::optional<QString> &hint)
{
    m_hint = hint;
    refreshLocalizedTexts();
}

QString VSearchBar::hint() const
{
    return m_edit->placeholderText();
}

// A report waiting on the old timer is dropped, not carried over. The new timer must not be null,
// because onTextChanged and the destructor use it unchecked.
void VSearchBar::setTimer(std::unique_ptr<Timer> timer)
{
    if (m_timer)
        m_timer->stop();
    m_timer = std::move(timer);
}

void VSearchBar::setLookDuration(std::chrono::milliseconds duration)
{
    m_focusAnimation->setDuration(int(duration.count()));
}

// m_controller is a QPointer and turns null if the caller deletes the controller first; the
// input's own text then answers.
QString VSearchBar::text() const
{
    return m_controller ? m_controller->text() : m_edit->text();
}

void VSearchBar::onTextChanged()
{
    const bool hasText = !text().isEmpty();
    if (hasText != m_hasText) {
        m_hasText = hasText;
        refreshTrailing();
    }
    // Each change starts the wait again: with 300 ms, edits at 0, 100 and 200 ms give one report
    // at 500 ms. The text is read when the timer fires, not captured here.
    m_timer->stop();
    m_timer->start(m_debounce, [this] { emit changed(text()); });
}

void VSearchBar::onClear()
{
    if (m_controller)
        m_controller->clear();
    emit changed(QString());
}

void VSearchBar::refreshTrailing()
{
    // The clear button while there is text; otherwise a plain gap closes the row.
    m_clear->setVisible(m_hasText);
    // The hidden button takes no room, so the gap stands in for it. A spacer's new size takes
    // effect once the layout is invalidated, hence the call below.
    m_trailingGap->changeSize(m_hasText ? 0 : trailingGap, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    if (layout())
        layout()->invalidate();
    update();
}

void VSearchBar::refreshLocalizedTexts()
{
    m_edit->setPlaceholderText(m_hint.value_or(defaultHint()));
    m_edit->setAccessibleName(m_edit->placeholderText());
    m_clear->setTooltip(catalogueIsArabic() ? QStringLiteral("مسح") : QStringLiteral("Clear"));
}

void VSearchBar::refreshColors()
{
    const AppTheme &theme = AppTheme::of(this);
    const AppTextStyle style = AppTextStyle::sans(searchFontSize, 400, theme.mode.text);
    m_edit->setFont(style.font());
    m_edit->setStyleSheet(QStringLiteral("QLineEdit { border: none; background: transparent; padding: 0px;"
                                         " margin: 0px; color: %1; selection-background-color: %2;"
                                         " selection-color: %3; }")
                              .arg(style.color.name(QColor::HexArgb), AppColors::accent.name(QColor::HexArgb),
                                   AppColors::white.name(QColor::HexArgb)));
    QPalette palette = m_edit->palette();
    palette.setColor(QPalette::PlaceholderText, theme.inputHint);
    palette.setColor(QPalette::Text, style.color);
    m_edit->setPalette(palette);
    // The larger of the font's height and 13 * 1.6 = 20.8, rounded up, so at least 21.
    // setFixedHeight also sets the minimum height that boxHeight reads.
    m_edit->setFixedHeight(
        int(std::ceil(std::max(QFontMetricsF(style.font()).height(), searchFontSize * searchLineHeight))));
    updateGeometry();
    update();
}

// With the input at 21 the box is 21 + 2 * 11 = 43; the clear button's 36 is the lower bound.
int VSearchBar::boxHeight() const
{
    return std::max(m_edit->minimumHeight() + 2 * inputPaddingY, clearEdge);
}

QSize VSearchBar::sizeHint() const
{
    const int box = boxHeight();
    return {240 + 2 * glowSpread, box + 2 * glowSpread};
}

// Counts the clear button even while it is hidden, so the minimum does not change with the text:
// 12 + 18 + 8 + 48 + 36 + 6 = 128.
QSize VSearchBar::minimumSizeHint() const
{
    const int box = boxHeight();
    return {startGap + searchIconEdge + searchIconGap + 48 + clearEdge + 2 * glowSpread, box + 2 * glowSpread};
}

void VSearchBar::animateFocus(bool focused)
{
    const qreal target = focused ? 1.0 : 0.0;
    m_focusAnimation->stop();
    if (m_focusAnimation->duration() <= 0) {
        m_focusProgress = target;
        update();
        return;
    }
    // Starting from the current progress avoids a jump on reversal: focus lost at 0.4 fades from
    // 0.4, not from 1.
    m_focusAnimation->setStartValue(m_focusProgress);
    m_focusAnimation->setEndValue(target);
    m_focusAnimation->start();
}

void VSearchBar::paintEvent(QPaintEvent *)
{
    const Brightness brightness = AppTheme::brightnessOf(this);
    const QColor rest = AppColors::pick(brightness, AppColors::line, AppColors::darkLine);
    const QColor border = blend(rest, AppColors::accent, m_focusProgress);
    const QRectF box = QRectF(rect()).adjusted(glowSpread, glowSpread, -glowSpread, -glowSpread);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Painted first so that the box and its outline lie on top; the larger radius keeps the
    // corners concentric with the box.
    if (m_focusProgress > 0) {
        QPainterPath glow;
        const qreal r = AppRadius::control + glowSpread;
        glow.addRoundedRect(box.adjusted(-glowSpread, -glowSpread, glowSpread, glowSpread), r, r);
        painter.fillPath(glow, AppColors::withOpacity(AppColors::accent, glowAlpha * m_focusProgress));
    }
    // A stroke is centred on its path, so moving the path in by half the outline keeps the whole
    // line inside the box.
    const qreal inset = AppStroke::fieldOutline / 2;
    QPainterPath shape;
    shape.addRoundedRect(box.adjusted(inset, inset, -inset, -inset), AppRadius::control, AppRadius::control);
    painter.fillPath(shape, AppColors::pick(brightness, AppColors::white, AppColors::darkCard));
    painter.setPen(QPen(border, AppStroke::fieldOutline));
    painter.drawPath(shape);
}

void VSearchBar::changeEvent(QEvent *event)
{
    switch (event->type()) {
    case QEvent::PaletteChange:
        refreshColors();
        break;
    case QEvent::LanguageChange:
    case QEvent::LayoutDirectionChange:
        // A switch of the interface language flips the direction; the default texts follow.
        refreshLocalizedTexts();
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

bool VSearchBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        animateFocus(event->type() == QEvent::FocusIn);
    return QWidget::eventFilter(watched, event);
}
