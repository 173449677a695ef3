/*
 * Puts up VConfirmDialog over a real window and checks its answer, layout, colours, modality and
 * confirm check. ask() starts the coroutine that shows the dialog and then looks the dialog up in
 * the window. A test works it with clicks, keys or direct calls, and answerOf() runs the event
 * loop until the answer is in. answerOf() also carries out pending deletions, which matters in
 * loops: without that, the next ask() could find the previous dialog. The one test that uses
 * open() gets no task and does this cleanup itself.
 */
#include "shared/widgets/v_confirm_dialog.h"

#include "core/l10n/app_localizations.h"
#include "shared/widgets/v_button.h"
#include "shared/widgets/v_text.h"

#include "atom_rendering.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace atom_rendering;

namespace {

// Gives each test a fresh, active window and the two helpers that ask a question and collect its
// answer.
class VConfirmDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // focus tests depend on this wait. If it fails, GoogleTest skips the test body.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), kTestWaitMs));
    }
    // The active locale outlives a single test, so it is cleared here to keep a label case from
    // changing the texts of later tests.
    void TearDown() override { AppLocalizations::clearActive(); }

    // The task of one question, and the dialog it put up.
    struct Asked
    {
        // The task is owned and is moved out by answerOf(), so an Asked can be answered only once.
        // The dialog is a borrowed pointer into the window's children and must not be used after
        // the answer.
        QCoro::Task<bool> answer;
        VConfirmDialog *dialog;
    };

    // A QCoro task runs at once up to its first suspension, so the dialog is already a child of
    // the window when findChild() looks for it. The pointer is null if no dialog came up, which is
    // why many tests assert on it first.
    Asked ask(VConfirmOptions options = {})
    {
        QCoro::Task<bool> answer = VConfirmDialog::show(window.get(), QStringLiteral("Delete this product?"),
                                                        QStringLiteral("Delete"), options);
        return {std::move(answer), window->findChild<VConfirmDialog *>()};
    }

    // The answer, once the dialog has given it. A dialog still open after a while is closed so
    // that a failing test ends; the answer is then missing.
    std::optional<bool> answerOf(Asked &asked)
    {
        std::optional<bool> result;
        // The lambda captures nothing on purpose: its object dies at the end of this statement,
        // while parameters live on in the coroutine's frame. The reference to result stays valid
        // because the runner is waited for before this method returns.
        auto runner = [](QCoro::Task<bool> task, std::optional<bool> &out) -> QCoro::Task<void> {
            out = co_await std::move(task);
        }(std::move(asked.answer), result);
        const bool answered = QTest::qWaitFor([&] { return result.has_value(); }, 2000);
        // The window is tested first because a test may already have destroyed it.
        if (!answered && window)
            for (VConfirmDialog *open : window->findChildren<VConfirmDialog *>())
                open->cancel();
        // Waits until the runner has finished, so it cannot write to result after that variable is
        // gone.
        QCoro::waitFor(std::move(runner));
        // Deletions requested with deleteLater() are sent explicitly, so the dialog is gone when
        // this method returns.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The false that comes from the forced cancel is not passed on. A missing answer equals
        // neither true nor false, so the caller's comparison fails either way.
        return answered ? result : std::nullopt;
    }

    // Held by pointer so that a test can destroy the window while a question is still open.
    std::unique_ptr<QWidget> window;
};

TEST_F(VConfirmDialogTest, TheConfirmButtonAnswersTrue)
{
    Asked asked = ask();
    ASSERT_NE(asked.dialog, nullptr);
    QTest::mouseClick(asked.dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(answerOf(asked), true);
    EXPECT_EQ(window->findChild<VConfirmDialog *>(), nullptr) << "the dialog goes away once answered";
}

// Cancel, Escape, the back key and a tap on the barrier all answer false.
TEST_F(VConfirmDialogTest, EveryOtherWayOutAnswersFalse)
{
    // Escape goes to the cancel button and the back key to the confirm button, so the keys must
    // work with the focus on either. The point (5, 5) lies on the barrier: in a window 800 px wide
    // the card of 440 starts at 180.
    const std::function<void(VConfirmDialog *)> ways[] = {
        [](VConfirmDialog *d) { QTest::mouseClick(d->cancelButton(), Qt::LeftButton); },
        [](VConfirmDialog *d) { QTest::keyClick(d->cancelButton(), Qt::Key_Escape); },
        [](VConfirmDialog *d) { QTest::keyClick(d->confirmButton(), Qt::Key_Back); },
        [](VConfirmDialog *d) { clickAt(*d->parentWidget(), QPoint(5, 5)); },
    };
    for (const auto &way : ways) {
        Asked asked = ask();
        ASSERT_NE(asked.dialog, nullptr);
        way(asked.dialog);
        EXPECT_EQ(answerOf(asked), false);
    }
}

TEST_F(VConfirmDialogTest, ATapOnTheCardItselfDoesNotDismiss)
{
    Asked asked = ask();
    QSignalSpy answered(asked.dialog, &VConfirmDialog::answered);
    // The panel's position is relative to the dialog, but the dialog covers the window from its
    // origin, so the same point serves for the window.
    clickAt(*window, asked.dialog->panel()->geometry().topLeft() + QPoint(10, 10));
    EXPECT_EQ(answered.count(), 0);
    asked.dialog->cancel();
    EXPECT_EQ(answerOf(asked), false);
}

TEST_F(VConfirmDialogTest, AnswersFalseWhenTheWindowGoesAwayFirst)
{
    Asked asked = ask();
    // Destroying the window also destroys the dialog, its child, so asked.dialog dangles from here
    // on and only the task may be used.
    window.reset();
    EXPECT_EQ(answerOf(asked), false);
}

struct LabelCase
{
    const char *name;
    // Left empty for the case where no locale is made active. The English labels are expected
    // then.
    std::optional<QString> locale;
    QString confirm;
    QString cancel;

    // GoogleTest finds this by argument-dependent lookup and prints the case's name in its
    // messages instead of the raw bytes.
    friend void PrintTo(const LabelCase &c, std::ostream *os) { *os << c.name; }
};

// The parameter comes from WithParamInterface because the fixture is already a ::testing::Test.
// TestWithParam would bring in that base a second time.
class VConfirmDialogLabels : public VConfirmDialogTest, public ::testing::WithParamInterface<LabelCase>
{
};

TEST_P(VConfirmDialogLabels, DestructiveWithoutLabelsGivesARedConfirm)
{
    const LabelCase c = GetParam();
    // Set before the dialog is built, so that its default labels come from this locale.
    if (c.locale)
        AppLocalizations::setActive(*c.locale);
    Asked asked = ask({.destructive = true});
    EXPECT_EQ(asked.dialog->confirmButton()->label(), c.confirm);
    EXPECT_EQ(asked.dialog->cancelButton()->label(), c.cancel);
    EXPECT_EQ(asked.dialog->confirmButton()->variant(), VButtonVariant::danger);
    EXPECT_EQ(asked.dialog->cancelButton()->variant(), VButtonVariant::outlined);
    EXPECT_EQ(asked.dialog->confirmButton()->buttonSize(), VButtonSize::md);
    asked.dialog->cancel();
    EXPECT_EQ(answerOf(asked), false);
}

INSTANTIATE_TEST_SUITE_P(
    VConfirmDialogTest, VConfirmDialogLabels,
    ::testing::Values(LabelCase{"english", QStringLiteral("en"), QStringLiteral("Confirm"), QStringLiteral("Cancel")},
                      LabelCase{"arabic", QStringLiteral("ar"), QStringLiteral("تأكيد"), QStringLiteral("إلغاء")},
                      LabelCase{"noCatalogue", std::nullopt, QStringLiteral("Confirm"), QStringLiteral("Cancel")}),
    [](const ::testing::TestParamInfo<LabelCase> &info) { return std::string(info.param.name); });

TEST_F(VConfirmDialogTest, GivenLabelsAndThePrimaryStyleForOrdinaryQuestions)
{
    Asked asked = ask({.confirmLabel = QStringLiteral("Logout"), .cancelLabel = QStringLiteral("Stay")});
    EXPECT_EQ(asked.dialog->confirmButton()->label(), QStringLiteral("Logout"));
    EXPECT_EQ(asked.dialog->cancelButton()->label(), QStringLiteral("Stay"));
    EXPECT_EQ(asked.dialog->confirmButton()->variant(), VButtonVariant::primary);
    asked.dialog->confirm();
    EXPECT_EQ(answerOf(asked), true);
}

TEST_F(VConfirmDialogTest, TheCardIsCentredAtMost440WideAndTwentyFromTheEdges)
{
    for (int width : {800, 360}) {
        window->resize(width, 600);
        // A resize of a top-level window may take effect only after events have run, so the test
        // waits for the new width before asking.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->width() == width; }, kTestWaitMs));
        Asked asked = ask();
        const QRect card = asked.dialog->panel()->geometry();
        // At 800 the limit wins, min(440, 760) = 440. At 360 the edges win, min(440, 320) = 320,
        // which leaves 20 px on each side.
        EXPECT_EQ(card.width(), std::min(440, width - 40));
        // The tolerance covers QRect::center() rounding down: a card from 180 to 619 has its
        // centre at 399, not 400.
        EXPECT_NEAR(card.center().x(), width / 2, 1);
        EXPECT_NEAR(card.center().y(), 300, 1);
        EXPECT_EQ(asked.dialog->geometry(), window->rect()) << "the barrier covers the window";
        asked.dialog->cancel();
        answerOf(asked);
    }
}

// Cancel and confirm share the width one part to two, cancel first in the reading direction.
TEST_F(VConfirmDialogTest, ButtonsShareTheWidthOneToTwo)
{
    for (Qt::LayoutDirection direction : bothDirections) {
        window->setLayoutDirection(direction);
        Asked asked = ask({.dsIcon = VIcons::trash});
        const QRect cancel = asked.dialog->cancelButton()->geometry();
        const QRect confirm = asked.dialog->confirmButton()->geometry();
        EXPECT_NEAR(confirm.width(), 2 * cancel.width(), 2);
        // The card's 440 px less 28 px of padding on each side leaves 384, and the gap of 10
        // leaves 374 for the buttons. One part to two is then about 125 and 249, and the tolerance
        // of 2 above absorbs the rounding.
        EXPECT_EQ(cancel.width() + confirm.width() + 10, 440 - 2 * 28);
        if (direction == Qt::LeftToRight) {
            EXPECT_LT(cancel.left(), confirm.left());
        } else {
            EXPECT_GT(cancel.left(), confirm.left());
        }
        asked.dialog->cancel();
        answerOf(asked);
    }
}

TEST_F(VConfirmDialogTest, DrawsTheBarrierCardAndTileInTheThemesColours)
{
    // Each case varies the theme and the destructive flag together: the flag decides the expected
    // tile colour, the theme that of the card.
    struct Case
    {
        Brightness brightness;
        bool destructive;
        QColor card;
        QColor tile;
    };
    const Case cases[] = {{Brightness::Light, true, AppColors::white, AppColors::dangerSoft},
                          {Brightness::Dark, false, AppColors::darkCard, AppColors::accentSoft}};
    for (const Case &c : cases) {
        setBrightness(*window, c.brightness);
        Asked asked = ask({.destructive = c.destructive, .dsIcon = VIcons::logout});
        const QImage image = renderImage(*asked.dialog);
        const QRect card = asked.dialog->panel()->geometry();
        // The image holds the dialog alone, without the window behind it, so the barrier shows as
        // ink at 30 percent opacity and not blended with a background.
        EXPECT_TRUE(sameColor(image.pixelColor(5, 5), AppColors::withOpacity(AppColors::ink, 0.3)));
        // 14 px is half of the 28 px padding, so no text or button can lie under this sample.
        EXPECT_TRUE(sameColor(image.pixelColor(card.left() + 14, card.center().y()), c.card));
        // Inside the tile, clear of its icon.
        EXPECT_TRUE(sameColor(image.pixelColor(card.left() + 28 + 8, card.top() + 28 + 26), c.tile));
        asked.dialog->cancel();
        answerOf(asked);
    }
}

// Title and message wrap to the card and are never cut, in either reading direction.
TEST_F(VConfirmDialogTest, TitleAndMessageAreWhole)
{
    const QString message = QStringLiteral("هل أنت متأكد من حذف هذا المنتج؟ لا يمكن التراجع عن هذا الإجراء بعد "
                                           "تنفيذه، وستُحذف كل بياناته من هذا الجهاز.");
    for (Qt::LayoutDirection direction : bothDirections) {
        window->setLayoutDirection(direction);
        VConfirmDialog *dialog = VConfirmDialog::open(window.get(), message, QStringLiteral("حذف المنتج"));
        for (const char *name : {"confirmDialogTitle", "confirmDialogMessage"}) {
            auto *text = dialog->findChild<VText *>(QString::fromLatin1(name));
            ASSERT_NE(text, nullptr);
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << name;
            // The text is drawn at its real size and again with 40 px more height. If a line were
            // cut off at the bottom, the taller image would hold more ink.
            const Ink drawn = inkOf(render(*text, text->size()), text->resolvedStyle().color);
            const Ink roomy = inkOf(render(*text, text->size() + QSize(0, 40)), text->resolvedStyle().color);
            EXPECT_EQ(drawn.count, roomy.count) << name;
        }
        // 384 is the inner width of a full card, 440 - 2 * 28. The message must need more than one
        // line there, or the wrapping would not be tested.
        EXPECT_GT(dialog->findChild<VText *>(QStringLiteral("confirmDialogMessage"))->linesAt(384).size(), 1);
        dialog->cancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The dialog is modal: the window's controls take neither clicks nor the keyboard focus.
TEST_F(VConfirmDialogTest, TheWindowBehindIsOutOfReach)
{
    auto *field = new QLineEdit(window.get());
    auto *button = new QPushButton(QStringLiteral("Behind"), window.get());
    field->setGeometry(10, 10, 200, 30);
    button->setGeometry(10, 50, 200, 30);
    field->show();
    button->show();
    QSignalSpy clicked(button, &QPushButton::clicked);

    Asked asked = ask();
    // Three steps forward and three back run past both buttons in either direction. The focus is
    // checked before each key, so the first round also covers the focus the dialog took when it
    // opened.
    for (int i = 0; i < 6; ++i) {
        QWidget *focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_TRUE(asked.dialog->isAncestorOf(focus)) << "step " << i;
        QTest::keyClick(focus, i < 3 ? Qt::Key_Tab : Qt::Key_Backtab);
    }
    // The button's centre is near x = 109, left of the card that starts at 180, so the click meets
    // the barrier. That is why no cancel() is needed before the answer is read.
    clickAt(*window, button->geometry().center());
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_EQ(answerOf(asked), false) << "the click landed on the barrier";
}

// A form under the message: it sits between the message and the buttons, takes the focus it is
// given, and the confirm check can keep the dialog open until the form is right.
TEST_F(VConfirmDialogTest, AFormUnderTheMessageKeepsTheDialogOpenUntilItsCheckPasses)
{
    auto *form = new QWidget;
    auto *field = new QLineEdit(form);
    (new QVBoxLayout(form))->addWidget(field);
    int checks = 0;
    VConfirmOptions options;
    options.content = form;
    options.initialFocus = field;
    // The lambda refers to checks and field in this scope and is called on every attempt to
    // confirm. Returning false leaves the question open, returning true lets the dialog answer.
    options.onConfirm = [&] {
        ++checks;
        return !field->text().trimmed().isEmpty();
    };
    Asked asked = ask(options);
    ASSERT_NE(asked.dialog, nullptr);
    EXPECT_TRUE(asked.dialog->panel()->isAncestorOf(form));
    EXPECT_EQ(QApplication::focusWidget(), field);
    const QWidget *message = asked.dialog->findChild<VText *>(QStringLiteral("confirmDialogMessage"));
    EXPECT_GE(form->geometry().top(), message->geometry().bottom());
    EXPECT_LE(form->geometry().bottom(), asked.dialog->confirmButton()->geometry().top());
    EXPECT_GE(form->height(), field->sizeHint().height()) << "the card grows to hold the form";

    QTest::mouseClick(asked.dialog->confirmButton(), Qt::LeftButton);
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(asked.dialog->isAnswered()) << "a failed check keeps the dialog open";
    // Enter in the form is the confirm button, check included.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(asked.dialog->isAnswered());
    // With text in the field the third attempt passes the check. The count rises by exactly one
    // per attempt, so no single click or key runs the check twice.
    QTest::keyClicks(field, QStringLiteral("Spices"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(checks, 3);
    EXPECT_EQ(answerOf(asked), true);
}

TEST_F(VConfirmDialogTest, CancelAndDismissalSkipTheConfirmCheck)
{
    for (const bool viaEscape : {false, true}) {
        int checks = 0;
        VConfirmOptions options;
        // Each round needs a new content widget, because the earlier one went into a dialog that
        // is gone by then.
        options.content = new QLineEdit;
        options.onConfirm = [&] {
            ++checks;
            // The check would agree to confirm, so a cancel that wrongly went through it would
            // show both in the count and in the answer.
            return true;
        };
        Asked asked = ask(options);
        ASSERT_NE(asked.dialog, nullptr);
        if (viaEscape)
            QTest::keyClick(asked.dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(asked.dialog->cancelButton(), Qt::LeftButton);
        EXPECT_EQ(answerOf(asked), false);
        EXPECT_EQ(checks, 0);
    }
}

// A dialog of a form alone leaves the empty message out rather than a blank line above the form.
TEST_F(VConfirmDialogTest, AnEmptyMessageIsLeftOut)
{
    VConfirmOptions options;
    options.content = new QLineEdit;
    // Calls show() directly because ask() passes a fixed, non-empty message. The Asked is then put
    // together by hand so that answerOf() can finish the question.
    QCoro::Task<bool> answer = VConfirmDialog::show(window.get(), QString(), QStringLiteral("Columns"), options);
    auto *dialog = window->findChild<VConfirmDialog *>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(dialog->findChild<VText *>(QStringLiteral("confirmDialogMessage"))->isVisible());
    Asked asked{std::move(answer), dialog};
    dialog->cancel();
    answerOf(asked);
}

// A form taller than a short window scrolls between the title and the buttons: the buttons stay
// on the card, and the last field can be brought into view.
TEST_F(VConfirmDialogTest, AFormTallerThanTheWindowScrollsAboveTheButtons)
{
    for (int height : {600, 320}) {
        SCOPED_TRACE(height);
        window->resize(400, height);
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == height; }, kTestWaitMs));
        auto *form = new QWidget;
        auto *fields = new QVBoxLayout(form);
        QLineEdit *last = nullptr;
        // Six fields of 44 px take 264 px before any spacing. A window of 320 allows a card of 280
        // at most, which also has to hold the title, the buttons and the padding, so the form must
        // scroll there.
        for (int i = 0; i < 6; ++i) {
            last = new QLineEdit(form);
            last->setFixedHeight(44);
            fields->addWidget(last);
        }
        VConfirmOptions options;
        options.content = form;
        Asked asked = ask(options);
        // Lets pending layout work finish before positions are measured.
        QCoreApplication::processEvents();
        const QRect card = asked.dialog->panel()->geometry();
        EXPECT_LE(card.bottom(), window->height() - 20);
        for (QWidget *button : {static_cast<QWidget *>(asked.dialog->confirmButton()),
                                static_cast<QWidget *>(asked.dialog->cancelButton())}) {
            const QRect box(button->mapTo(asked.dialog, QPoint(0, 0)), button->size());
            EXPECT_TRUE(card.contains(box)) << "the buttons stay on the card";
        }
        auto *body = asked.dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
        ASSERT_NE(body, nullptr);
        // 500 only tells the two tested heights apart. In the short window the last field has to
        // be scrolled to first, in the tall one it must be in view already.
        if (height < 500) {
            EXPECT_GT(body->verticalScrollBar()->maximum(), 0);
            body->ensureWidgetVisible(last);
            QCoreApplication::processEvents();
        } else {
            EXPECT_EQ(body->verticalScrollBar()->maximum(), 0) << "with room the form shows whole";
        }
        // Mapped to the viewport, the field's box already accounts for the scroll position, so the
        // check below means that the whole field can be seen.
        const QRect field(last->mapTo(body->viewport(), QPoint(0, 0)), last->size());
        EXPECT_TRUE(body->viewport()->rect().contains(field));
        asked.dialog->cancel();
        answerOf(asked);
    }
}

// A form whose text grows while the dialog is open (a note gaining lines) grows the card with
// it while the window has room, instead of scrolling.
TEST_F(VConfirmDialogTest, AFormThatGrowsGrowsTheCardWhileThereIsRoom)
{
    // The narrow width makes the long note wrap: the card is 360 px wide and its inside 304. The
    // height of 700 leaves room for the card to grow.
    window->resize(400, 700);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->height() == 700; }, kTestWaitMs));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    auto *note = new VText(QStringLiteral("One line."), AppTextStyle::sans(13, 400), form);
    column->addWidget(note);
    VConfirmOptions options;
    options.content = form;
    Asked asked = ask(options);
    QCoreApplication::processEvents();
    auto *body = asked.dialog->findChild<QScrollArea *>(QStringLiteral("dialogBody"));
    ASSERT_NE(body, nullptr);
    const int before = asked.dialog->panel()->height();
    note->setText(QStringLiteral("A note that takes several lines once it is written out in full, and then some "
                                 "more words so that it wraps again and again on a card this narrow."));
    // The new text height reaches the card through layout events that can post further ones, so a
    // single pass may not be enough.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_GT(asked.dialog->panel()->height(), before);
    // A taller card alone would not do: a scroll range of zero shows that it grew by enough to
    // hold the whole note.
    EXPECT_EQ(body->verticalScrollBar()->maximum(), 0);
    asked.dialog->cancel();
    answerOf(asked);
}

} // namespace
