/*
 * Drives a VTextField in a shown window and checks it against the VTextController bound to it.
 * Text runs both ways: setText on the controller reaches the editor without the field emitting
 * changed, while keystrokes travel from the editor to the controller and out through changed. The
 * editor is either a QLineEdit or a QPlainTextEdit, depending on setMaxLines and setObscureText,
 * so it is fetched after those calls. Label, error, frame, prefix icon and required mark are found
 * by object name, so those names must stay in step with the widget's. Cases that vary by theme or
 * keyboard type are parameterized.
 */
#include "shared/widgets/v_text_field.h"

#include "shared/widgets/v_text.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field_addon.h"

#include "wait_until.h"
#include "widget_host.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

TEST(VTextFieldTest, ACallerChangeIsShownWithoutBeingReportedOrEchoed)
{
    WidgetHost host;
    VTextController controller(QStringLiteral("Tea"));
    auto *field = host.show(new VTextField(QStringLiteral("Name"), &controller));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("Tea"));
    QSignalSpy edits(field, &VTextField::changed);
    // Spying on the controller as well catches a loop that the field's own signal would not show:
    // setText accounts for one emission, and a second would mean the field had answered with its
    // own copy.
    QSignalSpy controllerChanges(&controller, &VTextController::textChanged);

    controller.setText(QStringLiteral("Green tea"));
    EXPECT_EQ(field->lineEdit()->text(), QStringLiteral("Green tea"));
    EXPECT_EQ(edits.count(), 0);
    EXPECT_EQ(controllerChanges.count(), 1) << "the copy was written back";
}

// Two keys must give two separate reports, "a" and then "ab", not one report once typing pauses.
// In a spy the first index picks the emission and the second its argument.
TEST(VTextFieldTest, EveryKeystrokeReachesTheController)
{
    WidgetHost host;
    VTextController controller;
    auto *field = host.show(new VTextField(QStringLiteral("Name"), &controller));
    QSignalSpy edits(field, &VTextField::changed);
    QSignalSpy controllerChanges(&controller, &VTextController::textChanged);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("ab"));
    EXPECT_EQ(controller.text(), QStringLiteral("ab"));
    ASSERT_EQ(controllerChanges.count(), 2);
    EXPECT_EQ(controllerChanges.at(0).at(0).toString(), QStringLiteral("a"));
    ASSERT_EQ(edits.count(), 2);
    EXPECT_EQ(edits.at(1).at(0).toString(), QStringLiteral("ab"));
}

TEST(VTextFieldTest, AFieldWithoutACaptionTakesNoRoomForOneUntilItIsGivenOne)
{
    WidgetHost host;
    VTextController plain;
    VTextController named;
    auto *bare = host.show(new VTextField(QString(), &plain));
    auto *captioned = host.show(new VTextField(QStringLiteral("Name"), &named));
    // The caption widget exists even while the label is empty and is merely hidden. The same
    // pointer is checked again after setLabel, so the field has to reuse this widget and not build
    // a new one.
    auto *caption = bare->findChild<VText *>(QStringLiteral("textFieldLabel"));
    ASSERT_NE(caption, nullptr);
    EXPECT_FALSE(caption->isVisible());
    // The two fields differ only in their caption, so subtracting the size hints leaves the
    // caption's line plus its gap. That is why it must be strictly more than the label's own
    // height: a difference equal to it would mean no gap.
    const int captionRoom = captioned->sizeHint().height() - bare->sizeHint().height();
    EXPECT_GT(captionRoom, captioned->findChild<VText *>(QStringLiteral("textFieldLabel"))->sizeHint().height())
        << "the caption's line and the gap under it";

    bare->setLabel(QStringLiteral("Name"));
    EXPECT_TRUE(caption->isVisible());
    EXPECT_EQ(bare->sizeHint().height(), captioned->sizeHint().height());
}

// Checks both directions after the swap: a change to the old controller must not reach the field,
// and typing must reach the new one alone. The "!" lands after "two" because the cursor stands at
// the end of text that was just set.
TEST(VTextFieldTest, AnotherControllerShowsItsTextAndTheOldOneIsLetGo)
{
    WidgetHost host;
    VTextController first(QStringLiteral("one"));
    VTextController second(QStringLiteral("two"));
    auto *field = host.show(new VTextField(QStringLiteral("Name"), &first));
    field->setController(&second);
    EXPECT_EQ(field->text(), QStringLiteral("two"));
    first.setText(QStringLiteral("changed"));
    EXPECT_EQ(field->text(), QStringLiteral("two"));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("!"));
    EXPECT_EQ(second.text(), QStringLiteral("two!"));
    EXPECT_EQ(first.text(), QStringLiteral("changed"));
}

// The controller is on the heap so that it can go while the field is still in use. The text
// already shown stays, a key adds to it ("x" becomes "xy"), and changed is still emitted with no
// controller behind it. Elsewhere the controller is a local declared after the host, so it is also
// destroyed before the host when the test ends.
TEST(VTextFieldTest, AControllerDestroyedFirstLeavesAWorkingField)
{
    WidgetHost host;
    auto *controller = new VTextController(QStringLiteral("x"));
    auto *field = host.show(new VTextField(QStringLiteral("Name"), controller));
    QSignalSpy edits(field, &VTextField::changed);
    delete controller;
    QTest::keyClicks(field->lineEdit(), QStringLiteral("y"));
    EXPECT_EQ(field->text(), QStringLiteral("xy"));
    EXPECT_EQ(edits.count(), 1);
}

TEST(VTextFieldTest, SeveralLinesUseAPlainTextEditorBoundTheSameWay)
{
    WidgetHost host;
    VTextController controller(QStringLiteral("first line"));
    // Two fields share one controller, so text typed into the second must also come back out of
    // the first. The line limit is set after construction, which means the editor that takes over
    // has to pick up the controller's current text.
    auto *single = new VTextField(QStringLiteral("Note"), &controller);
    auto *field = new VTextField(QStringLiteral("Notes"), &controller);
    field->setMaxLines(3);
    host.layout().addWidget(single);
    host.show(field);
    ASSERT_NE(field->plainTextEdit(), nullptr);
    EXPECT_EQ(field->lineEdit(), nullptr);
    EXPECT_EQ(field->plainTextEdit()->toPlainText(), QStringLiteral("first line"));
    EXPECT_GT(field->input()->height(), 2 * single->input()->height());
    // A plain text editor starts with its cursor at the beginning, so without Ctrl+End the new
    // line would be typed in front of "first line".
    QTest::keyClick(field->plainTextEdit(), Qt::Key_End, Qt::ControlModifier);
    QTest::keyClick(field->plainTextEdit(), Qt::Key_Return);
    QTest::keyClicks(field->plainTextEdit(), QStringLiteral("second"));
    EXPECT_EQ(controller.text(), QStringLiteral("first line\nsecond"));
    EXPECT_EQ(single->text(), controller.text());
}

// Several lines start at the reading edge of the interface, whatever language they hold: an
// Arabic address in the Arabic interface sits at the right, an English note in the English one at
// the left.
TEST(VTextFieldTest, SeveralLinesStartAtTheInterfacesReadingEdge)
{
    for (const Qt::LayoutDirection direction : {Qt::RightToLeft, Qt::LeftToRight}) {
        SCOPED_TRACE(direction == Qt::RightToLeft ? "right to left" : "left to right");
        WidgetHost host(Brightness::Light, direction);
        VTextController controller(direction == Qt::RightToLeft ? QStringLiteral("طريق الملك") : QStringLiteral("Ring road"));
        auto *field = new VTextField(QStringLiteral("Address"), &controller);
        field->setMaxLines(3);
        // The width leaves a short text well within one half of the editor; in a narrow field the
        // line could cross the middle and neither comparison would tell the edges apart.
        field->setMinimumWidth(320);
        host.show(field);
        QPlainTextEdit *edit = field->plainTextEdit();
        ASSERT_NE(edit, nullptr);
        const QTextLayout *layout = edit->document()->firstBlock().layout();
        // A block that has not been laid out has no lines, and lineAt(0) would then return an
        // invalid line, so the test stops here instead of measuring it.
        ASSERT_GT(layout->lineCount(), 0);
        // The natural rectangle covers just the text, whereas the line's full rectangle can span
        // the available width whatever the alignment. With a viewport 300 wide the middle is 150:
        // a text 60 wide at the right edge has its left at about 240, and at the left edge its
        // right is at about 60.
        const QRectF line = layout->lineAt(0).naturalTextRect();
        const qreal middle = edit->viewport()->width() / 2.0;
        if (direction == Qt::RightToLeft)
            EXPECT_GT(line.left(), middle);
        else
            EXPECT_LT(line.right(), middle);
    }
}

// A field of two lines shows two lines of either script whole, with no scroll bar of its own;
// more lines than that scroll inside it.
TEST(VTextFieldTest, TwoLinesOfEitherScriptFitWithoutAScrollBar)
{
    const QString texts[] = {QStringLiteral("Veltano Shop\nKing Road 12"), QStringLiteral("متجر فلتانو\nطريق الملك ١٢"),
                             QStringLiteral("one\ntwo\nthree\nfour")};
    for (const QString &text : texts) {
        SCOPED_TRACE(text.toStdString());
        WidgetHost host;
        VTextController controller(text);
        auto *field = new VTextField(QStringLiteral("Receipt Header"), &controller);
        field->setMaxLines(2);
        host.show(field, 360);
        QCoreApplication::processEvents();
        QPlainTextEdit *edit = field->plainTextEdit();
        ASSERT_NE(edit, nullptr);
        EXPECT_FALSE(edit->verticalScrollBar()->isVisible());
        // The four-line text has four blocks and is meant to overflow, so for it the hidden scroll
        // bar is the whole check. The two-line texts go on to the height checks.
        if (edit->document()->blockCount() > 2)
            continue;
        // Adds up the laid-out height of each block, so a line that wrapped, or a script with
        // taller glyphs, counts at its real size.
        qreal height = 0;
        for (QTextBlock block = edit->document()->firstBlock(); block.isValid(); block = block.next())
            height += block.layout()->boundingRect().height();
        EXPECT_LE(height, edit->viewport()->height());
        // A hidden bar does not prove that everything fits, as the four-line text shows. A maximum
        // of zero does: there is nowhere to scroll to.
        EXPECT_EQ(edit->verticalScrollBar()->maximum(), 0);
    }
}

// Obscuring outranks the line limit, since a QPlainTextEdit has no echo mode to hide text with.
// The limit of 2 is still remembered: turning obscuring off brings the multi-line editor back
// without another setMaxLines call.
TEST(VTextFieldTest, ObscuredTextStaysOnOneHiddenLine)
{
    WidgetHost host;
    VTextController controller;
    auto *field = new VTextField(QStringLiteral("Password"), &controller);
    field->setMaxLines(2);
    field->setObscureText(true);
    host.show(field);
    ASSERT_NE(field->lineEdit(), nullptr);
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    field->setObscureText(false);
    EXPECT_NE(field->plainTextEdit(), nullptr);
}

TEST(VTextFieldTest, RequiredAddsARedAsterisk)
{
    WidgetHost host;
    VTextController controller;
    auto *field = host.show(new VTextField(QStringLiteral("Email"), &controller));
    auto *mark = field->findChild<VText *>(QStringLiteral("textFieldRequiredMark"));
    EXPECT_FALSE(mark->isVisible());
    field->setRequired(true);
    EXPECT_TRUE(mark->isVisible());
    // Label and mark are separate widgets so that the mark can have its own colour. Joined, they
    // must read "Email *", so the space has to be in one of the two texts.
    EXPECT_EQ(field->findChild<VText *>(QStringLiteral("textFieldLabel"))->text() + mark->text(),
              QStringLiteral("Email *"));
    EXPECT_EQ(mark->resolvedStyle().color, AppColors::danger);
}

// Runs its test once per brightness, because the error and border colours both come from the theme
// of the mode.
class FieldError : public ::testing::TestWithParam<Brightness>
{
};

// The form validates: the error shows under the input as plain text and the outline turns to
// the error colour of the mode; a valid text clears both.
TEST_P(FieldError, ShowsTheValidatorsErrorUnderTheInput)
{
    WidgetHost host(GetParam());
    VTextController controller;
    auto *field = host.show(new VTextField(QStringLiteral("Email"), &controller));
    // An empty optional means the text is valid; a string is the error to show. The angle brackets
    // are there on purpose: the message must come through with them intact and not be treated as
    // markup.
    field->setValidator([](const QString &text) -> std::optional<QString> {
        if (text.contains('@'))
            return std::nullopt;
        return QStringLiteral("Enter an <email> address");
    });
    auto *error = field->findChild<VText *>(QStringLiteral("textFieldError"));
    auto *frame = field->findChild<QWidget *>(QStringLiteral("textFieldFrame"));
    const QColor errorColor = AppTheme::of(GetParam()).mode.error;

    EXPECT_FALSE(field->validate());
    // The error has only just become visible, and its geometry is not set until the layout runs.
    // Activating the layout does that at once, so the position check below does not read a stale
    // rectangle.
    host.layout().activate();
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Enter an <email> address"));
    EXPECT_EQ(error->resolvedStyle().color, errorColor);
    // Column 0 at half height lies on the left outline, away from the corners.
    EXPECT_TRUE(sameColor(pixelAt(renderImage(*frame), 0, frame->height() / 2), errorColor, 40));
    EXPECT_GT(error->geometry().top(), frame->geometry().bottom());

    // The new text arrives through the controller, so validate() has to judge what the caller set
    // and not only what was typed.
    controller.setText(QStringLiteral("a@b.c"));
    EXPECT_TRUE(field->validate());
    EXPECT_FALSE(error->isVisible());
    EXPECT_TRUE(
        sameColor(pixelAt(renderImage(*frame), 0, frame->height() / 2), AppTheme::of(GetParam()).mode.border, 40));
}

// The lambda gives the instances readable endings, "light" and "dark", in place of an index.
INSTANTIATE_TEST_SUITE_P(VTextFieldTest, FieldError, ::testing::Values(Brightness::Light, Brightness::Dark),
                         [](const auto &info) { return info.param == Brightness::Light ? "light" : "dark"; });

// One keyboard type and the direction its input must take in a right-to-left interface. The name
// becomes the ending of the test's name, so it has to be unique and made of letters and digits.
struct DirectionCase
{
    const char *name;
    VKeyboardType type;
    Qt::LayoutDirection expected;
};

class FieldDirection : public ::testing::TestWithParam<DirectionCase>
{
};

// In the Arabic interface figures still read left to right: the input, its text and its prefix
// icon; every other field follows the right-to-left layout.
TEST_P(FieldDirection, NumericKindsStayLeftToRightInArabic)
{
    const DirectionCase &c = GetParam();
    WidgetHost host(Brightness::Light, Qt::RightToLeft);
    VTextController controller(QStringLiteral("0551234567"));
    auto *field = new VTextField(QStringLiteral("رقم"), &controller);
    field->setKeyboardType(c.type);
    // Any icon that is not null will do, since the test looks at where the prefix sits and not at
    // how it is drawn.
    QPixmap glyph(18, 18);
    glyph.fill(Qt::black);
    field->setPrefixIcon(QIcon(glyph));
    host.show(field);
    EXPECT_EQ(field->input()->layoutDirection(), c.expected);
    auto *prefix = field->findChild<QWidget *>(QStringLiteral("textFieldPrefixIcon"));
    // geometry() is relative to the parent, so comparing the centres relies on the prefix and the
    // input sharing one. With the icon's centre at 20 and the input's at 160 the prefix is on the
    // left, as a left-to-right kind requires.
    const bool prefixOnLeft = prefix->geometry().center().x() < field->input()->geometry().center().x();
    EXPECT_EQ(prefixOnLeft, c.expected == Qt::LeftToRight);
    // The label above keeps the interface's direction.
    EXPECT_EQ(field->findChild<VText *>(QStringLiteral("textFieldLabel"))->layoutDirection(), Qt::RightToLeft);
}

// Email is the row that is easy to get wrong: it follows the interface like plain text, although
// url stays left to right.
INSTANTIATE_TEST_SUITE_P(VTextFieldTest, FieldDirection,
                         ::testing::Values(DirectionCase{"number", VKeyboardType::number, Qt::LeftToRight},
                                           DirectionCase{"decimal", VKeyboardType::decimal, Qt::LeftToRight},
                                           DirectionCase{"signedDecimal", VKeyboardType::signedDecimal,
                                                         Qt::LeftToRight},
                                           DirectionCase{"phone", VKeyboardType::phone, Qt::LeftToRight},
                                           DirectionCase{"url", VKeyboardType::url, Qt::LeftToRight},
                                           DirectionCase{"text", VKeyboardType::text, Qt::RightToLeft},
                                           DirectionCase{"email", VKeyboardType::emailAddress, Qt::RightToLeft}),
                         [](const auto &info) { return std::string(info.param.name); });

// Return emits submitted in the first field and then, because its action is next, moves the focus
// to the second. The second field keeps its default action, so Return there just gives up the
// focus.
TEST(VTextFieldTest, EnterSubmitsThenEndsTheEditingOrMovesOn)
{
    WidgetHost host;
    host.window().activateWindow();
    VTextController first(QStringLiteral("tenant")), second;
    auto *a = new VTextField(QStringLiteral("Tenant"), &first);
    auto *b = new VTextField(QStringLiteral("Email"), &second);
    a->setTextInputAction(VTextInputAction::next);
    host.layout().addWidget(a);
    host.show(b);
    // A widget in an inactive window does not report having focus, so the focus checks below mean
    // nothing until the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&host.window(), kTestWaitMs));
    QSignalSpy submitted(a, &VTextField::submitted);
    a->input()->setFocus();
    QTest::keyClick(a->input(), Qt::Key_Return);
    ASSERT_EQ(submitted.count(), 1);
    EXPECT_EQ(submitted.at(0).at(0).toString(), QStringLiteral("tenant"));
    EXPECT_TRUE(b->input()->hasFocus());

    QTest::keyClick(b->input(), Qt::Key_Return);
    EXPECT_FALSE(b->input()->hasFocus());
}

TEST(VTextFieldTest, ADisabledFieldTakesNoInput)
{
    WidgetHost host;
    VTextController controller(QStringLiteral("fixed"));
    auto *field = host.show(new VTextField(QStringLiteral("Code"), &controller));
    // Disabling the field also disables the editor inside it, and a disabled widget discards key
    // events, even those sent to it directly.
    field->setEnabled(false);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("zz"));
    EXPECT_EQ(controller.text(), QStringLiteral("fixed"));
}

TEST(VTextFieldTest, TheInputTakesTheTextColourOfTheModeAndFollowsASwitch)
{
    WidgetHost host(Brightness::Light);
    VTextController controller;
    auto *field = new VTextField(QStringLiteral("Name"), &controller);
    // The addon is never deleted here: it becomes part of the field's object tree, which is also
    // how findChild reaches it by type further down.
    field->setAddon(new VTextFieldAddon(QStringLiteral(".example.test")));
    host.show(field);
    EXPECT_EQ(field->input()->palette().color(QPalette::Text), AppColors::ink);
    // The switch happens while the field is already shown, so the palette has to be updated in
    // place; colours read once at construction would still be the light ones.
    host.setBrightness(Brightness::Dark);
    EXPECT_EQ(field->input()->palette().color(QPalette::Text), AppColors::paper2);
    EXPECT_EQ(field->input()->palette().color(QPalette::PlaceholderText), AppColors::muted);
    auto *addon = field->findChild<VTextFieldAddon *>();
    ASSERT_NE(addon, nullptr);
    EXPECT_GT(addon->geometry().left(), field->input()->geometry().left()) << "the addon follows the input";
    // Samples near the top edge so that the addon's fill is read and not the letters of its text.
    EXPECT_TRUE(sameColor(pixelAt(renderImage(*addon), addon->width() / 2, 1), AppColors::darkCard));
}

} // namespace
