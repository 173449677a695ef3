/*
 * Shows one account on a stack of four pages: a shimmer while the row loads, an error with a
 * retry, a not-found notice, and a scrolling body of cards. The constructor builds the fixed parts
 * and then starts a watch on the account's row; each answer is stored in m_account and
 * showAccount() redraws from it, while a failure empties m_account and turns to the error page.
 * The body is thrown away and built again for each row, so no pointer into it may be kept across
 * an update. The statement and edit buttons read m_account at the press, not when they were made.
 */
#include "features/accounts/ui/screens/account_detail_screen.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/router/router.h"
#include "core/theme/app_theme.h"
#include "core/utils/formatters.h"
#include "features/accounts/data/account_repository.h"
#include "features/accounts/ui/widgets/account_display.h"
#include "features/accounts/ui/widgets/account_type_badge.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_card.h"
#include "shared/widgets/v_empty_state.h"
#include "shared/widgets/v_form_scaffold.h"
#include "shared/widgets/v_icon.h"
#include "shared/widgets/v_icon_button.h"
#include "shared/widgets/v_icons.h"
#include "shared/widgets/v_loading_shimmer.h"
#include "shared/widgets/v_mono_text.h"
#include "shared/widgets/v_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
// Widest the body grows, in pixels. The box layout that holds it centres it in any spare width:
// with 1000 pixels to fill, the body takes 720 and 140 stay free on either side.
constexpr int maxBodyWidth = 720;

// One line of the marks card: an 18 pixel icon, then a text that takes the rest of the width. The
// text's object name is derived from the row's, so accountLeafMark holds accountLeafMarkText.
QWidget *indicatorRow(const QString &name, const QIcon &icon, const QString &text, const QColor &color, QWidget *parent)
{
    auto *row = new QWidget(parent);
    row->setObjectName(name);
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 4, 0, 4);
    line->setSpacing(10);
    auto *glyph = new QLabel(row);
    glyph->setPixmap(icon.pixmap(18, 18));
    line->addWidget(glyph);
    auto *label = new VText(text, AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, color), row);
    label->setObjectName(name + u"Text"_qs);
    line->addWidget(label, 1);
    return row;
}

// Only the exact value "debit" gets the first colour; anything else, an empty value too, gets the
// second. buildBody() words the badge by the same test, so the colour and the word cannot
// disagree.
QColor natureColor(const QString &nature)
{
    return nature == u"debit" ? QColor(0x19, 0x76, 0xD2) : QColor(0x00, 0x79, 0x6B);
}
} // namespace

// Builds the bar and the four pages, and starts the watch last: its callbacks use the title, the
// edit button and the pages, which are plain pointers without a value until they are set here.
AccountDetailScreen::AccountDetailScreen(AppScope &scope, QString id, QWidget *parent)
    : QWidget(parent), m_scope(scope), m_id(std::move(id))
{
    setObjectName(QStringLiteral("accountDetailScreen"));
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const int side = int(ResponsiveContext::contentPadding(this));
    const AppTheme &theme = AppTheme::of(this);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    VScreenBar bar = buildScreenBar(this, tr(u"Account Detail"_qs, u"تفاصيل الحساب"_qs), u"accountDetailBack"_qs,
                                    u"accountDetailTitle"_qs);
    // The edit button at the end is an icon button, whose own padding stands in for the bar's.
    bar.row->setContentsMargins(side - 8, 12, side - 8, 8);
    m_back = bar.back;
    m_title = bar.title;
    m_edit = new VIconButton(VIcons::edit, tr(u"Edit"_qs, u"تعديل"_qs), VButtonVariant::ghost, this);
    m_edit->setObjectName(QStringLiteral("accountDetailEdit"));
    m_edit->setOnPressed([this] { openEdit(); });
    // Stays hidden until showAccount() has a row that is not a system account; first loading,
    // failure and a missing row all go without it.
    m_edit->hide();
    bar.row->addWidget(m_edit);
    column->addLayout(bar.row);

    m_pages = new QStackedWidget(this);
    column->addWidget(m_pages, 1);

    m_loading = new QWidget(m_pages);
    auto *loadingColumn = new QVBoxLayout(m_loading);
    loadingColumn->setContentsMargins(side, 8, side, 0);
    loadingColumn->addWidget(new VLoadingShimmer(VShimmerType::list, 6, std::nullopt, m_loading));
    loadingColumn->addStretch(1);
    m_pages->addWidget(m_loading);

    m_error = new QWidget(m_pages);
    m_error->setObjectName(QStringLiteral("accountDetailError"));
    auto *errorColumn = new QVBoxLayout(m_error);
    errorColumn->setContentsMargins(side, 24, side, 24);
    errorColumn->setSpacing(10);
    errorColumn->addStretch(1);
    auto *errorIcon = new QLabel(m_error);
    errorIcon->setPixmap(VIcon::toIcon(VIcons::alert, theme.colorScheme.error).pixmap(48, 48));
    errorIcon->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorIcon);
    auto *errorTitle =
        new VText(tr(u"Error"_qs, u"خطأ"_qs), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), m_error);
    errorTitle->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(errorTitle);
    // Empty until the watch fails; the error callback fills it in before it turns to this page.
    m_errorText = new VText(QString(), AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, AppColors::muted), m_error);
    m_errorText->setObjectName(QStringLiteral("accountDetailErrorText"));
    m_errorText->setAlignment(Qt::AlignCenter);
    errorColumn->addWidget(m_errorText);
    m_retry = new VButton(tr(u"Retry"_qs, u"إعادة المحاولة"_qs), VButtonVariant::outlined, VButtonSize::md, m_error);
    m_retry->setObjectName(QStringLiteral("accountDetailRetry"));
    m_retry->setOnPressed([this] { retry(); });
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_pages->addWidget(m_error);

    m_notFound = new VEmptyState(tr(u"No accounts found"_qs, u"لا توجد حسابات"_qs), m_pages);
    m_notFound->setObjectName(QStringLiteral("accountDetailNotFound"));
    m_notFound->setDsIcon(VIcons::user);
    m_notFound->setTone(VEmptyTone::neutral);
    m_pages->addWidget(m_notFound);

    // This page must stay the last one added: showAccount() finds it by its place at the end of
    // the stack.
    auto *scroll = new QScrollArea(m_pages);
    scroll->setObjectName(QStringLiteral("accountDetailScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent, since setWidget() hands it to the scroll area. Its layout is set
    // before that call, as Qt requires, and stays empty until showAccount() puts a body in it.
    m_bodyPage = new QWidget;
    auto *centred = new QHBoxLayout(m_bodyPage);
    centred->setContentsMargins(side, 4, side, 24);
    scroll->setWidget(m_bodyPage);
    m_pages->addWidget(scroll);

    watch();
}

// Defaulted here because the header only declares QueryWatch: destroying the unique_ptr to it
// needs the full type.
AccountDetailScreen::~AccountDetailScreen() = default;

// Read off the page on show, so there is no separate state to keep in step. The scroll area is not
// kept in a member, hence account is what remains when the other three do not match; a further
// page would need its own test here.
AccountDetailScreen::Page AccountDetailScreen::page() const
{
    QWidget *current = m_pages->currentWidget();
    if (current == m_error)
        return Page::error;
    if (current == m_notFound)
        return Page::notFound;
    if (current == m_loading)
        return Page::loading;
    return Page::account;
}

// Turns to the loading page and subscribes to the row. Finding no row is not a failure: it comes
// through the first callback as an empty value and ends on the not-found page, without a retry.
void AccountDetailScreen::watch()
{
    m_pages->setCurrentWidget(m_loading);
    // Both callbacks capture this, so the watch is held by the screen and goes when the screen
    // goes.
    m_watch = m_scope.service<AccountRepository>().watchById(
        m_id,
        [this](const std::optional<Account> &row) {
            m_account = row;
            showAccount();
        },
        [this](const QString &error) {
            // With no account held, openStatement() and openEdit() do nothing and account()
            // reports none, so a failure that follows a good row leaves no old account to act on.
            m_account.reset();
            m_title->setText(ResponsiveContext::localized(this, u"Account Detail"_qs, u"تفاصيل الحساب"_qs));
            m_edit->hide();
            m_errorText->setText(error);
            m_pages->setCurrentWidget(m_error);
        });
}

// Lets go of the old watch before asking for a new one. The assignment in watch() alone would keep
// the old one alive until the new one had been returned.
void AccountDetailScreen::retry()
{
    m_watch.reset();
    watch();
}

// Redraws the title, the edit button and the body from m_account, for every value the watch
// delivers. An empty value, whether it comes first or after an account was on show, drops the body
// and ends on the not-found page.
void AccountDetailScreen::showAccount()
{
    // Hidden at once, because a hidden widget takes no room in the layout; otherwise the old body
    // would stand beside the new one until the event loop deletes it. deleteLater() also lets a
    // press still being handled inside the old body finish first.
    if (m_body) {
        m_body->hide();
        m_body->deleteLater();
        m_body = nullptr;
    }
    if (!m_account) {
        m_title->setText(ResponsiveContext::localized(this, u"Account Detail"_qs, u"تفاصيل الحساب"_qs));
        m_edit->hide();
        m_pages->setCurrentIndex(m_pages->indexOf(m_notFound));
        return;
    }
    m_title->setText(AccountDisplay::detailName(this, *m_account));
    m_edit->setVisible(!m_account->isSystem);
    m_body = buildBody();
    // The cast holds because the constructor gave m_bodyPage a QHBoxLayout; changing the layout
    // there means changing it here.
    static_cast<QHBoxLayout *>(m_bodyPage->layout())->addWidget(m_body);
    m_pages->setCurrentWidget(m_pages->widget(m_pages->count() - 1));
}

// Builds the cards and the statement button for the account in m_account, which must hold one, as
// it is dereferenced unchecked. The new widget is a child of m_bodyPage, but the caller still has
// to add it to the layout and keep it in m_body.
QWidget *AccountDetailScreen::buildBody()
{
    auto tr = [this](const QString &english, const QString &arabic) {
        return ResponsiveContext::localized(this, english, arabic);
    };
    const Account &a = *m_account;
    const bool rtl = ResponsiveContext::isRtl(this);
    const AppTheme &theme = AppTheme::of(this);
    auto *body = new QWidget(m_bodyPage);
    body->setObjectName(QStringLiteral("accountDetailBody"));
    body->setMaximumWidth(maxBodyWidth);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    // Code, names, type and nature.
    auto *info = new QWidget;
    auto *infoColumn = new QVBoxLayout(info);
    infoColumn->setContentsMargins(0, 0, 0, 0);
    infoColumn->setSpacing(10);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(12);
    // The code on its tinted tile; the tile's layout holds the padding round the text.
    auto *codeTile = new QWidget(info);
    codeTile->setObjectName(QStringLiteral("accountDetailCodeTile"));
    codeTile->setAttribute(Qt::WA_StyledBackground);
    // The selector names the tile, so the background and the rounded corners apply to it alone and
    // not to the text inside.
    codeTile->setStyleSheet(u"#accountDetailCodeTile { background: %1; border-radius: 8px; }"_qs.arg(
        theme.colorScheme.primaryContainer.name()));
    // Fixed both ways, the tile stays as large as its text plus the padding, 20 pixels wider and 8
    // taller, and the names beside it take the remaining width.
    codeTile->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *codePadding = new QHBoxLayout(codeTile);
    codePadding->setContentsMargins(10, 4, 10, 4);
    auto *code = new VText(a.code, AppTextStyle::mono(13, 700, theme.colorScheme.onPrimaryContainer), codeTile);
    code->setObjectName(QStringLiteral("accountDetailCode"));
    codePadding->addWidget(code);
    nameRow->addWidget(codeTile, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *name =
        new VText(AccountDisplay::detailName(this, a), AppTextStyle::fromMetrics(AppTypeScale::titleMedium, {}), info);
    name->setObjectName(QStringLiteral("accountDetailName"));
    names->addWidget(name);
    // The second name line shows name in a right-to-left layout and nameAr otherwise. An account
    // without a nameAr gives an empty text in the left-to-right case, and the line is then left
    // out rather than added blank.
    const QString other = rtl ? a.name : a.nameAr.value_or(QString());
    if (!other.isEmpty()) {
        auto *second = new VText(other, AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), info);
        second->setObjectName(QStringLiteral("accountDetailOtherName"));
        names->addWidget(second);
    }
    nameRow->addLayout(names, 1);
    infoColumn->addLayout(nameRow);
    auto *badges = new QHBoxLayout;
    badges->setSpacing(8);
    auto *typeBadge = new AccountTypeBadge(a.type, info);
    typeBadge->setObjectName(QStringLiteral("accountDetailTypeBadge"));
    badges->addWidget(typeBadge);
    const bool debit = a.nature == u"debit";
    auto *natureBadge = new AccountTypeBadge(debit ? tr(u"Debit"_qs, u"مدين"_qs) : tr(u"Credit"_qs, u"دائن"_qs),
                                             natureColor(a.nature), info);
    natureBadge->setObjectName(QStringLiteral("accountDetailNatureBadge"));
    badges->addWidget(natureBadge);
    badges->addStretch(1);
    infoColumn->addLayout(badges);
    auto *infoCard = new VCard(info, body);
    infoCard->setObjectName(QStringLiteral("accountInfoCard"));
    infoCard->setTitle(tr(u"Account Detail"_qs, u"تفاصيل الحساب"_qs));
    column->addWidget(infoCard);

    // Balances.
    auto *balances = new QWidget;
    auto *balanceColumn = new QVBoxLayout(balances);
    balanceColumn->setContentsMargins(0, 0, 0, 0);
    balanceColumn->setSpacing(6);
    balanceColumn->addWidget(new VText(tr(u"Current Balance"_qs, u"الرصيد الحالي"_qs),
                                       AppTextStyle::fromMetrics(AppTypeScale::bodySmall, AppColors::muted), balances));
    auto *current = new VMonoText(Formatters::amount(a.currentBalance), VMonoSize::xl, balances);
    current->setObjectName(QStringLiteral("accountDetailCurrentBalance"));
    current->setFontWeight(700);
    // Only the sign decides, not the account's nature: below zero is red, while zero and above is
    // green, for debit and credit accounts alike.
    current->setColor(a.currentBalance < 0 ? QColor(0xD3, 0x2F, 0x2F) : QColor(0x38, 0x8E, 0x3C));
    // Qt swaps left and right by itself in a right-to-left layout. AlignAbsolute turns that off,
    // since the side is already chosen here; without it the swap would be made twice and the
    // amount would land on the left in Arabic.
    balanceColumn->addWidget(current, 0, Qt::AlignAbsolute | (rtl ? Qt::AlignRight : Qt::AlignLeft));
    auto *openingRow = new QHBoxLayout;
    openingRow->addWidget(new VText(tr(u"Opening Balance"_qs, u"الرصيد الافتتاحي"_qs),
                                    AppTextStyle::fromMetrics(AppTypeScale::bodyMedium, {}), balances));
    openingRow->addStretch(1);
    auto *opening = new VMonoText(Formatters::amount(a.openingBalance), VMonoSize::md, balances);
    opening->setObjectName(QStringLiteral("accountDetailOpeningBalance"));
    opening->setFontWeight(600);
    openingRow->addWidget(opening);
    balanceColumn->addLayout(openingRow);
    auto *balanceCard = new VCard(balances, body);
    balanceCard->setObjectName(QStringLiteral("accountBalanceCard"));
    balanceCard->setTitle(tr(u"Account Balance"_qs, u"رصيد الحساب"_qs));
    column->addWidget(balanceCard);

    // Marks.
    auto *marks = new QWidget;
    auto *markColumn = new QVBoxLayout(marks);
    markColumn->setContentsMargins(0, 0, 0, 0);
    markColumn->setSpacing(2);
    // Every account gets exactly one of these two marks, so the card always has at least one line;
    // the system and role marks below are added to it when they apply.
    if (a.isParent) {
        markColumn->addWidget(
            indicatorRow(u"accountParentMark"_qs, VIcon::toIcon(VIcons::folder, theme.colorScheme.primary),
                         tr(u"Parent Account"_qs, u"حساب رئيسي"_qs), theme.colorScheme.primary, marks));
    } else {
        const QColor faded = AppColors::withOpacity(theme.mode.text, 0.5);
        markColumn->addWidget(indicatorRow(u"accountLeafMark"_qs, VIcon::toIcon(VIcons::invoice, faded),
                                           tr(u"Leaf Account"_qs, u"حساب فرعي"_qs), faded, marks));
    }
    if (a.isSystem)
        markColumn->addWidget(indicatorRow(u"accountSystemMark"_qs,
                                           VIcon::toIcon(VIcons::lock, theme.colorScheme.error),
                                           tr(u"System Account"_qs, u"حساب نظام"_qs), theme.colorScheme.error, marks));
    // A role that is absent and one that is stored as empty text are treated alike: no line,
    // rather than a label with nothing after the colon.
    if (a.defaultFor && !a.defaultFor->isEmpty()) {
        const QColor amber(0xFF, 0xA0, 0x00);
        markColumn->addWidget(indicatorRow(u"accountRoleMark"_qs, VIcon::toIcon(VIcons::shield, amber),
                                           tr(u"Default For"_qs, u"الغرض الافتراضي"_qs) + u": "_qs +
                                               AccountDisplay::roleLabel(this, *a.defaultFor),
                                           amber, marks));
    }
    auto *marksCard = new VCard(marks, body);
    marksCard->setObjectName(QStringLiteral("accountBadgesCard"));
    column->addWidget(marksCard);

    auto *statement =
        new VButton(tr(u"View Transactions"_qs, u"عرض الحركات"_qs), VButtonVariant::outlined, VButtonSize::md, body);
    statement->setObjectName(QStringLiteral("accountViewTransactions"));
    statement->setDsIcon(VIcons::invoice);
    statement->setFullWidth(true);
    statement->setOnPressed([this] { openStatement(); });
    column->addWidget(statement);
    // Takes the spare height, so on a tall window the cards and the button keep together at the
    // top.
    column->addStretch(1);
    return body;
}

// Sends the display name along with the id. Does nothing while no account is held or when no
// router is found for this widget.
void AccountDetailScreen::openStatement()
{
    if (!m_account)
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("account-statement"), {{QStringLiteral("id"), m_id}}, {},
                                QVariant(AccountDisplay::detailName(this, *m_account)));
}

// Tests for a system account again although the button is hidden for one: the method is public and
// can be called without the button.
void AccountDetailScreen::openEdit()
{
    if (!m_account || m_account->isSystem)
        return;
    if (Router *router = Router::of(this))
        (void)router->pushNamed(QStringLiteral("account-edit"), {{QStringLiteral("id"), m_id}});
}
