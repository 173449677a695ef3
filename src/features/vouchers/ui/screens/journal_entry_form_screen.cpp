/*
 * Builds the form for a voucher's debit and credit lines and saves it. JournalEntryState holds the
 * type, date, narration and lines: the widgets write into it, and its linesChanged signal comes
 * back through syncCards and refreshTotals. Choosing a type clears the lines and looks up default
 * accounts, which stay locked until the user accepts the expert warning. Whatever has to wait runs
 * as a coroutine that checks, on resuming, that the screen still exists; m_defaultsGeneration also
 * lets a newer type choice cancel what an older one began.
 */
#include "features/vouchers/ui/screens/journal_entry_form_screen.h"

#include "core/app_scope.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/current_error.h"
#include "core/utils/formatters.h"
#include "features/accounts/data/account_repository.h"
#include "features/vouchers/data/voucher_exceptions.h"
#include "features/vouchers/data/voucher_repository.h"
#include "features/vouchers/providers/cost_center_list.h"
#include "features/vouchers/providers/journal_entry_state.h"
#include "features/vouchers/ui/widgets/expert_warning_dialog.h"
#include "features/vouchers/ui/widgets/journal_line_card.h"
#include "features/vouchers/ui/widgets/journal_type_chip.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_date_picker.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"
#include "shared/widgets/v_toast.h"

#include <QDateTime>
#include <QEvent>
#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
const QColor green{0x22, 0xC5, 0x5E};
const QColor red{0xEF, 0x44, 0x44};

// Writes the colour with its alpha as style sheet text, since QColor::name() gives only the red,
// green and blue. The green above at 0.1 becomes rgba(34, 197, 94, a) with a close to 0.1.
QString rgba(QColor color, qreal alpha)
{
    color.setAlphaF(alpha);
    return u"rgba(%1, %2, %3, %4)"_qs.arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alphaF());
}

// The difference as a pill tinted in its colour.
void paintPill(QLabel *text, const QColor &color)
{
    text->setStyleSheet(
        u"QLabel { color: %1; background: %2; border-radius: 10px; padding: 3px 10px; font-weight: 700; }"_qs.arg(
            color.name(), rgba(color, 0.1)));
}

// The result is in local time, so its date() is the user's calendar day. pickDate relies on this
// when it turns a stored moment back into a day.
QDateTime toQDateTime(const DateTime &value)
{
    return QDateTime::fromMSecsSinceEpoch(value.toMSecs());
}
} // namespace

// The order counts: the constructor adds one chip to m_chips per entry, and typeChip uses an
// entry's index here to find its chip there.
const std::vector<JournalEntryFormScreen::TypeOption> &JournalEntryFormScreen::typeOptions()
{
    static const std::vector<TypeOption> options{
        {"JV", "Journal", "قيد يومية", QColor(0x3B, 0x82, 0xF6)},
        {"RV", "Receipt", "سند قبض", QColor(0x22, 0xC5, 0x5E)},
        {"PV", "Payment", "سند صرف", QColor(0xEF, 0x44, 0x44)},
        {"CV", "Contra", "قيد عكسي", QColor(0x8B, 0x5C, 0xF6)},
    };
    return options;
}

std::optional<std::pair<QString, QString>> JournalEntryFormScreen::defaultRoles(const QString &type)
{
    if (type == u"RV")
        return std::pair{u"main_cash"_qs, u"accounts_receivable"_qs};
    if (type == u"PV")
        return std::pair{u"accounts_payable"_qs, u"main_cash"_qs};
    if (type == u"CV")
        return std::pair{u"main_cash"_qs, u"bank"_qs};
    return std::nullopt;
}

// m_lookup captures the scope and not the screen, so a copy of it can outlive the screen, though
// not the scope. m_state is made in the initializer list because the body already reads it, first
// for the selected chip.
JournalEntryFormScreen::JournalEntryFormScreen(AppScope &scope, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_state(new JournalEntryState(this)),
      m_costCenters(new ActiveCostCenterList(scope.appDatabase(), this)),
      m_lookup([&scope](QString role) { return scope.service<AccountRepository>().getDefaultAccount(role); }),
      m_dateText(new VTextController(this)), m_descriptionText(new VTextController(this))
{
    setObjectName(QStringLiteral("journalEntryFormScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const AppTheme &theme = AppTheme::of(this);
    const int side = int(ResponsiveContext::contentPadding(this));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    VScreenBar bar =
        buildScreenBar(this, tr(u"Journal Entry"_qs, u"قيد يومية"_qs), u"journalBack"_qs, u"journalTitle"_qs);
    m_back = bar.back;
    m_save = buildSaveButton(this, u"journalSaveButton"_qs, [this] { save(); });
    bar.row->addWidget(m_save);
    column->addLayout(bar.row);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("journalScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *page = new QWidget;
    auto *body = new QVBoxLayout(page);
    body->setContentsMargins(side, 8, side, 0);
    body->setSpacing(14);

    // The type selector scrolls sideways when the window is too narrow for the four chips.
    auto *chipsScroll = new QScrollArea(page);
    chipsScroll->setObjectName(QStringLiteral("journalTypeSelector"));
    chipsScroll->setFrameShape(QFrame::NoFrame);
    chipsScroll->setWidgetResizable(true);
    chipsScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipsScroll->setFixedHeight(40);
    chipsScroll->setStyleSheet(u"QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"_qs);
    auto *chips = new QWidget;
    auto *chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 2, 0, 2);
    chipRow->setSpacing(8);
    for (const TypeOption &option : typeOptions()) {
        const QString code = QString::fromLatin1(option.code);
        auto *chip = new JournalTypeChip(tr(QString::fromUtf8(option.english), QString::fromUtf8(option.arabic)),
                                         option.color, chips);
        chip->setObjectName(u"journalTypeChip:"_qs + code);
        chip->setSelected(code == m_state->type());
        // The code is captured by value, because the loop's variable is gone by the time the chip
        // is clicked.
        connect(chip, &QAbstractButton::clicked, this, [this, code] { chooseType(code); });
        chipRow->addWidget(chip);
        m_chips.push_back(chip);
    }
    chipRow->addStretch(1);
    chipsScroll->setWidget(chips);
    body->addWidget(chipsScroll);

    m_dateRow = new QBoxLayout(QBoxLayout::TopToBottom);
    m_dateRow->setSpacing(12);
    m_date = new VTextField(tr(u"Voucher Date"_qs, u"تاريخ القيد"_qs), m_dateText, page);
    m_date->setObjectName(QStringLiteral("journalDateField"));
    m_date->setPrefixIcon(VIcon::toIcon(VIcons::calendar, theme.mode.text2));
    // The date is never typed: the field is read-only, and the event filter installed below turns
    // a click on it into pickDate, so the state only receives dates the picker returned.
    m_date->lineEdit()->setReadOnly(true);
    m_date->lineEdit()->setCursor(Qt::PointingHandCursor);
    m_date->lineEdit()->installEventFilter(this);
    m_dateRow->addWidget(m_date, 1);
    m_description = new VTextField(tr(u"Narration"_qs, u"البيان"_qs), m_descriptionText, page);
    m_description->setObjectName(QStringLiteral("journalDescriptionField"));
    m_description->setHint(tr(u"Description"_qs, u"الوصف"_qs));
    m_description->setMaxLines(2);
    connect(m_description, &VTextField::changed, this, [this](const QString &text) { m_state->setDescription(text); });
    m_dateRow->addWidget(m_description, 2);
    body->addLayout(m_dateRow);

    m_banner = new QFrame(page);
    m_banner->setObjectName(QStringLiteral("journalExpertBanner"));
    const Brightness brightness = AppTheme::brightnessOf(this);
    const QColor bannerInk = AppColors::pick(brightness, AppColors::warnDeep, AppColors::warnBright);
    m_banner->setStyleSheet(
        u"#journalExpertBanner { background: %1; border: 1px solid %2; border-radius: 10px; }"_qs.arg(
            AppColors::pick(brightness, AppColors::warnSoft, AppColors::warnSoftDark).name(), rgba(bannerInk, 0.4)));
    auto *bannerRow = new QHBoxLayout(m_banner);
    bannerRow->setContentsMargins(12, 10, 12, 10);
    bannerRow->setSpacing(10);
    bannerRow->addWidget(new VIcon(VIcons::alert, 18, bannerInk, m_banner), 0, Qt::AlignTop);
    auto *bannerText = new VText(tr(u"Accounts auto-filled — only modify if you are a qualified accountant"_qs,
                                    u"الحسابات معبأة تلقائياً — لا تُعدّل إلا من قبل محاسب مختص"_qs),
                                 AppTextStyle::fromMetrics(AppTypeScale::bodySmall, bannerInk), m_banner);
    bannerText->setObjectName(QStringLiteral("journalExpertBannerText"));
    bannerRow->addWidget(bannerText, 1);
    body->addWidget(m_banner);

    auto *header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(new VIcon(VIcons::invoice, 18, theme.colorScheme.primary, page));
    header->addWidget(new VText(tr(u"Voucher Items"_qs, u"بنود القيد"_qs),
                                AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), page),
                      1);
    m_addLine = new VButton(tr(u"Add Line"_qs, u"إضافة بند"_qs), VButtonVariant::ghost, VButtonSize::sm, page);
    m_addLine->setObjectName(QStringLiteral("journalAddLineButton"));
    m_addLine->setDsIcon(VIcons::plus);
    // The button only changes the state. The new card is made by syncCards when linesChanged
    // arrives, so cards and lines have one source.
    m_addLine->setOnPressed([this] { m_state->addLine(); });
    header->addWidget(m_addLine);
    body->addLayout(header);

    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(10);
    body->addLayout(m_cardsLayout);

    m_addLineBottom = new VButton(tr(u"Add Line"_qs, u"إضافة بند"_qs), VButtonVariant::outlined, VButtonSize::md, page);
    m_addLineBottom->setObjectName(QStringLiteral("journalAddLineBottomButton"));
    m_addLineBottom->setDsIcon(VIcons::plus);
    m_addLineBottom->setFullWidth(true);
    m_addLineBottom->setFixedHeight(44);
    m_addLineBottom->setOnPressed([this] { m_state->addLine(); });
    body->addWidget(m_addLineBottom);
    body->addSpacing(120);
    body->addStretch(1);
    scroll->setWidget(page);
    column->addWidget(scroll, 1);
    // The footer has to be built before the first refreshTotals below, which writes into the three
    // value labels that buildFooter creates.
    column->addWidget(buildFooter());

    // Cards come first and totals second, both from the same lines. Edits, additions, removals and
    // the filling of defaults all go through the state, so this one connection serves them all.
    connect(m_state, &JournalEntryState::linesChanged, this, [this] {
        syncCards();
        refreshTotals();
    });
    connect(m_state, &JournalEntryState::dateChanged, this, &JournalEntryFormScreen::refreshDate);
    // The signals connected above report later changes only, so the first cards, totals, banner
    // and date are filled in by hand. refreshTotals also decides here whether the save button
    // starts with an action.
    syncCards();
    refreshTotals();
    refreshBanner();
    refreshDate();
}

JournalEntryFormScreen::~JournalEntryFormScreen() = default;

// Creates the totals bar and keeps its value labels in m_totalDebit, m_totalCredit and
// m_difference, which stay empty until refreshTotals runs. The constructor places the returned
// frame below the scroll area, so the totals stay in view while the lines scroll.
QWidget *JournalEntryFormScreen::buildFooter()
{
    const AppTheme &theme = AppTheme::of(this);
    auto *footer = new QFrame(this);
    footer->setObjectName(QStringLiteral("journalTotalsFooter"));
    footer->setStyleSheet(u"#journalTotalsFooter { background: %1; border-top: 1px solid %2; }"_qs.arg(
        theme.mode.surface.name(), theme.mode.border.name()));
    auto *shadow = new QGraphicsDropShadowEffect(footer);
    shadow->setBlurRadius(12);
    // The negative offset throws the shadow upwards, over the scrolled lines. Its black has an
    // alpha of 28 out of 255, about 11 percent.
    shadow->setOffset(0, -2);
    shadow->setColor(QColor(0, 0, 0, 28));
    footer->setGraphicsEffect(shadow);
    auto *row = new QHBoxLayout(footer);
    const int side = int(ResponsiveContext::contentPadding(this));
    row->setContentsMargins(side, 12, side, 16);
    row->setSpacing(8);
    // Adds one captioned cell to the row and returns its value label. The cells share the width
    // equally through stretch 1, as does the difference cell further down, which is built apart
    // because its value is a QLabel styled by paintPill.
    auto column = [&](const QString &label, const char *name) {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        auto *caption = new VText(label, AppTextStyle::fromMetrics(AppTypeScale::labelSmall, theme.mode.text2), footer);
        cell->addWidget(caption, 0, Qt::AlignHCenter);
        auto *value = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::titleSmall, {}), footer);
        value->setObjectName(QString::fromLatin1(name));
        value->setAlignment(Qt::AlignCenter);
        cell->addWidget(value, 0, Qt::AlignHCenter);
        row->addLayout(cell, 1);
        return value;
    };
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    m_totalDebit = column(tr(u"Total Debit"_qs, u"إجمالي المدين"_qs), "journalTotalDebit");
    m_totalDebit->setThemedColor(green, green);
    m_totalCredit = column(tr(u"Total Credit"_qs, u"إجمالي الدائن"_qs), "journalTotalCredit");
    m_totalCredit->setThemedColor(red, red);
    {
        auto *cell = new QVBoxLayout;
        cell->setSpacing(4);
        cell->addWidget(new VText(tr(u"Difference"_qs, u"الفرق"_qs),
                                  AppTextStyle::fromMetrics(AppTypeScale::labelSmall, theme.mode.text2), footer),
                        0, Qt::AlignHCenter);
        m_difference = new QLabel(footer);
        m_difference->setObjectName(QStringLiteral("journalDifference"));
        m_difference->setAlignment(Qt::AlignCenter);
        cell->addWidget(m_difference, 0, Qt::AlignHCenter);
        row->addLayout(cell, 1);
    }
    // Amounts read left to right in both directions.
    for (QWidget *value : std::initializer_list<QWidget *>{m_totalDebit, m_totalCredit, m_difference})
        value->setLayoutDirection(Qt::LeftToRight);
    return footer;
}

void JournalEntryFormScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The date and the narration stand side by side only where the window is wide enough for the
    // whole date beside a useful narration.
    const bool wide = ResponsiveContext::isTablet(this);
    m_dateRow->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    // Side by side, the date keeps to the top of the row beside the taller narration. Stacked, the
    // empty alignment lets it fill its cell again.
    m_dateRow->setAlignment(m_date, wide ? Qt::Alignment(Qt::AlignTop) : Qt::Alignment());
}

// Watches the date field's inner line edit. Returning true keeps the release from the line edit
// itself; other events pass on to the base class.
bool JournalEntryFormScreen::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_date->lineEdit() && event->type() == QEvent::MouseButtonRelease) {
        // The returned task is dropped on purpose of the call: a QCoro task starts at once and
        // runs on without its handle, which is why pickDate guards itself with a QPointer.
        pickDate();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Finds the chip by the position of its code in typeOptions(). An unknown code gives null, and
// chooseType then leaves no chip selected.
JournalTypeChip *JournalEntryFormScreen::typeChip(const QString &code) const
{
    const auto &options = typeOptions();
    for (size_t i = 0; i < options.size(); ++i)
        if (code == QLatin1String(options[i].code))
            return m_chips[i];
    return nullptr;
}

// Starts the entry over for the chosen type, also when that type was already selected: the lines
// are cleared and the defaults looked up again.
void JournalEntryFormScreen::chooseType(const QString &code)
{
    // Raised before anything else, so that a look-up or warning still waiting finds itself
    // outdated. If "RV" began as 1 and "PV" follows as 2, the answer for "RV" compares 1 with 2
    // and fills nothing.
    const int generation = ++m_defaultsGeneration;
    m_state->setType(code);
    for (JournalTypeChip *chip : m_chips)
        chip->setSelected(chip == typeChip(code));
    // Reset before the lines are cleared, because syncCards reads both the type and m_expert to
    // decide which cards are locked.
    m_expert = false;
    m_state->clear();
    refreshBanner();
    applyDefaults(code, generation);
}

// Looks up both accounts before filling either line, so a failure of the second leaves the first
// unfilled as well. The type is taken by value, as a reference could dangle once the coroutine has
// been suspended.
QCoro::Task<void> JournalEntryFormScreen::applyDefaults(QString type, int generation)
{
    const std::optional<std::pair<QString, QString>> roles = defaultRoles(type);
    if (!roles)
        co_return;
    QPointer<JournalEntryFormScreen> self(this);
    const bool rtl = ResponsiveContext::isRtl(this);
    // The lookup is copied: the screen may be gone when the first answer arrives.
    const DefaultAccountLookup lookup = m_lookup;
    std::optional<Account> first;
    std::optional<Account> second;
    try {
        auto firstFound = lookup(roles->first);
        first = co_await firstFound;
        // The order of this test matters: m_defaultsGeneration belongs to the screen and may only
        // be read while self is still set. The same holds for the test after the second look-up.
        if (!self || generation != m_defaultsGeneration)
            co_return;
        auto secondFound = lookup(roles->second);
        second = co_await secondFound;
    } catch (...) {
        // A failed look-up leaves the lines for the user to fill.
        co_return;
    }
    if (!self || generation != m_defaultsGeneration)
        co_return;
    auto fill = [&](int index, const std::optional<Account> &account) {
        if (!account)
            return;
        JournalEntryLine line;
        line.accountId = account->id;
        line.accountCode = account->code;
        // The Arabic name is used only in a right-to-left interface and only when it is present
        // and not empty; otherwise the account's main name is stored.
        line.accountName = rtl && account->nameAr && !account->nameAr->isEmpty() ? *account->nameAr : account->name;
        m_state->updateLine(index, line);
    };
    fill(0, first);
    fill(1, second);
}

// Asks before the default accounts may be changed. One acceptance unlocks the whole entry until
// another type is chosen, and the early return spares the user a second question.
QCoro::Task<void> JournalEntryFormScreen::confirmExpert()
{
    if (m_expert)
        co_return;
    QPointer<JournalEntryFormScreen> self(this);
    // Remembered before the wait and compared after it, so an acceptance given for one type cannot
    // unlock the accounts of the next.
    const int generation = m_defaultsGeneration;
    auto asked = ExpertWarning::ask(this, ExpertWarning::Kind::defaultAccounts);
    const bool proceed = co_await asked;
    // A type chosen meanwhile has locked its own defaults afresh.
    if (!self || !proceed || generation != m_defaultsGeneration)
        co_return;
    // Set before the two calls below, since both read it: the banner hides and the cards are given
    // no lock.
    m_expert = true;
    refreshBanner();
    syncCards();
}

void JournalEntryFormScreen::syncCards()
{
    const std::vector<JournalEntryLine> &lines = m_state->lines();
    while (m_cards.size() < lines.size()) {
        auto *card = new JournalLineCard(m_scope, *m_costCenters, this);
        // The card reports the index last given to it by setLine, so each change of the lines must
        // reach that loop below or an edit would land on the wrong line.
        connect(card, &JournalLineCard::edited, this,
                [this](int index, const JournalEntryLine &line) { m_state->updateLine(index, line); });
        connect(card, &JournalLineCard::removeRequested, this, [this](int index) { m_state->removeLine(index); });
        m_cardsLayout->addWidget(card);
        // Shown now rather than on the layout's next pass, so the new line takes input at once.
        card->show();
        m_cards.push_back(card);
    }
    while (m_cards.size() > lines.size()) {
        // The card may be the one whose button asked for the removal: it goes once that press
        // has returned.
        JournalLineCard *card = m_cards.back();
        m_cards.pop_back();
        m_cardsLayout->removeWidget(card);
        card->hide();
        card->deleteLater();
    }
    // With exactly minimumLines lines none can be removed; one more makes all of them removable.
    const bool removable = lines.size() > size_t(JournalEntryState::minimumLines);
    const bool locking = m_state->type() != u"JV" && !m_expert;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::function<void()> locked;
        // Only a line that has an account is locked. An empty one, such as a line just added or a
        // default that was not found, stays open, and locks once it has an account if the warning
        // has not been accepted.
        if (locking && lines[i].hasAccount())
            locked = [this] { confirmExpert(); };
        m_cards[i]->setLine(int(i), lines[i], removable, std::move(locked));
    }
}

// Shows the sums the state has worked out, without adding anything up here. A balanced entry gets
// a green word, any other a red pill with the difference, and the save button follows because it
// depends on the same balance.
void JournalEntryFormScreen::refreshTotals()
{
    const JournalEntryTotals &totals = m_state->totals();
    m_totalDebit->setText(Formatters::amount(totals.totalDebit));
    m_totalCredit->setText(Formatters::amount(totals.totalCredit));
    if (totals.isBalanced) {
        m_difference->setText(ResponsiveContext::localized(this, u"Balanced"_qs, u"متوازن"_qs));
        paintPill(m_difference, green);
    } else {
        m_difference->setText(Formatters::amount(totals.difference));
        paintPill(m_difference, red);
    }
    refreshSaveButton();
}

// A button takes presses while it has an action, so an entry that cannot be saved has none.
void JournalEntryFormScreen::refreshSaveButton()
{
    // The two conditions change at different times, the balance with the lines and m_saving around
    // a save, so both refreshTotals and setSaving end by calling this method.
    const bool canSave = m_state->totals().isBalanced && !m_saving;
    m_save->setOnPressed(canSave ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

// Uses the same condition as locking in syncCards, so the warning shows just while default
// accounts are locked; the two must be changed together. It has to run after each change of the
// type or of m_expert.
void JournalEntryFormScreen::refreshBanner()
{
    m_banner->setVisible(!m_expert && m_state->type() != u"JV");
}

void JournalEntryFormScreen::refreshDate()
{
    m_dateText->setText(Formatters::date(m_state->date()));
}

QCoro::Task<void> JournalEntryFormScreen::pickDate()
{
    QPointer<JournalEntryFormScreen> self(this);
    const QDate initial = toQDateTime(m_state->date()).date();
    // Dates run from the start of 2020 to 365 days from today, counted anew each time the picker
    // opens.
    const QDate last = QDate::currentDate().addDays(365);
    auto picking = VDatePicker::pick(this, initial, QDate(2020, 1, 1), last);
    const std::optional<QDate> picked = co_await picking;
    // No date picked leaves the state as it was. The screen is tested as well, since it may have
    // closed while the picker was open.
    if (!self || !picked)
        co_return;
    // The day is stored as its local midnight, the counterpart of toQDateTime. In a zone three
    // hours ahead of UTC that is 21:00 UTC of the day before, which reads back as the chosen day.
    m_state->setDate(DateTime::fromMSecs(QDateTime(*picked, QTime(0, 0)).toMSecsSinceEpoch()));
}

// m_saving must be set before refreshSaveButton reads it. While it is true the button has no
// action, even if the entry balances.
void JournalEntryFormScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setLoading(saving);
    refreshSaveButton();
}

// Saves the draft as it stands at the press, then reports the result. The handlers only record an
// outcome and its text; everything that touches the screen waits until self has been checked.
QCoro::Task<void> JournalEntryFormScreen::save()
{
    // Ignores a call made while an earlier save is still running, which would otherwise write the
    // entry twice.
    if (m_saving)
        co_return;
    QPointer<JournalEntryFormScreen> self(this);
    setSaving(true);
    QString id;
    enum class Outcome { saved, unbalanced, refused, failed } outcome = Outcome::saved;
    QString reason;
    try {
        auto saved = saveJournalEntry(m_scope.service<VoucherRepository>(), m_state->draft());
        id = co_await saved;
    } catch (const VoucherUnbalancedException &) {
        outcome = Outcome::unbalanced;
    } catch (const VoucherValidationException &refused) {
        outcome = Outcome::refused;
        reason = ResponsiveContext::failureText(self, refused.message());
    } catch (...) {
        outcome = Outcome::failed;
        // The text is taken inside the handler, while the exception is still the current one.
        reason = ResponsiveContext::currentFailure(self);
    }
    // If the screen has closed, the save is not undone; only its message and the move to the
    // voucher are dropped.
    if (!self)
        co_return;
    // Comes before the outcome is looked at, so after a failure the button works again and the
    // lines are still there to correct.
    setSaving(false);
    // The message of this save replaces any still on screen.
    for (VToast *toast : window()->findChildren<VToast *>()) {
        // Hidden at once, because deleteLater removes the toast only when control is back in the
        // event loop.
        toast->hide();
        toast->deleteLater();
    }
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    // Each failure ends the method within its case, so only a saved entry reaches the success
    // message and the change of route.
    switch (outcome) {
    case Outcome::saved:
        break;
    case Outcome::unbalanced:
        VToast::show(this,
                     tr(u"Voucher must be balanced (debit = credit)"_qs, u"القيد يجب أن يكون متوازناً (مدين = دائن)"_qs),
                     {VToastKind::danger});
        co_return;
    case Outcome::refused:
        // The repository's own words, in the interface's language.
        VToast::show(this, reason, {VToastKind::danger});
        co_return;
    case Outcome::failed:
        VToast::show(this, tr(u"Failed to save voucher"_qs, u"فشل حفظ القيد"_qs) + u": "_qs + reason,
                     {VToastKind::danger});
        co_return;
    }
    VToast::show(this, tr(u"Voucher saved successfully"_qs, u"تم حفظ القيد بنجاح"_qs), {VToastKind::ok});
    // Without a router above the screen the form simply stays open. The id passed on is the one
    // saveJournalEntry returned.
    if (Router *router = Router::of(this))
        router->goNamed(QStringLiteral("voucher-detail"), {{QStringLiteral("id"), id}});
}
