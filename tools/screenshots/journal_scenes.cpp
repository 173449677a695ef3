/*
 * Registers the screenshot scenes of the journal entry form. Every scene seeds the ledger before
 * opening the form, because the accounts and cost centres used here are looked up by the ids
 * written there. The actions then change the form's state directly instead of typing, and wait
 * between steps wherever the form needs data from the database.
 */
#include "scene_registry.h"

#include "features/vouchers/providers/journal_entry_state.h"
#include "features/vouchers/ui/screens/journal_entry_form_screen.h"
#include "features/vouchers/ui/widgets/account_search_field.h"
#include "features/vouchers/ui/widgets/cost_center_dropdown.h"
#include "features/vouchers/ui/widgets/journal_line_card.h"
#include "shared/extensions/context_helpers.h"
#include "shared/widgets/v_confirm_dialog.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QWidget>

namespace {
// The database answers on its own thread: runs the loop until the condition holds (or a short
// while has passed, and the picture shows what there is).
void settleUntil(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Gives null if the form has not appeared by the time the wait ends, so each caller checks before
// using it.
JournalEntryFormScreen *formIn(QWidget &window)
{
    settleUntil([&] { return window.findChild<JournalEntryFormScreen *>() != nullptr; });
    return window.findChild<JournalEntryFormScreen *>();
}

// A receipt with its defaults filled and one amount typed: locked, unbalanced.
JournalEntryFormScreen *receipt(QWidget &window)
{
    JournalEntryFormScreen *form = formIn(window);
    if (!form)
        return nullptr;
    form->chooseType(QStringLiteral("RV"));
    // The defaults arrive after the type is chosen. Changing a line before the second one has its
    // account could let a late default overwrite the change.
    settleUntil([&] { return form->state().lines()[1].hasAccount(); });
    // This is a copy: the amount counts only once updateLine puts it back. Copying the whole line
    // keeps the account already filled in, and with 850 on the debit side and no credit the entry
    // is out of balance.
    JournalEntryLine cash = form->state().lines()[0];
    cash.debit = 850;
    form->state().updateLine(0, cash);
    return form;
}

// Builds a line with the account name in the language of the widget's layout direction, Arabic
// when it runs right to left. Without a cost centre the id is left unset.
JournalEntryLine line(QWidget *context, const char *id, const char *code, const char *name, const char *nameAr,
                      double debit, double credit, const char *description, const char *costCentre = nullptr)
{
    JournalEntryLine l;
    l.accountId = QString::fromLatin1(id);
    l.accountCode = QString::fromLatin1(code);
    l.accountName = ResponsiveContext::isRtl(context) ? QString::fromUtf8(nameAr) : QString::fromUtf8(name);
    l.debit = debit;
    l.credit = credit;
    l.description = QString::fromUtf8(description);
    if (costCentre)
        l.costCenterId = QString::fromLatin1(costCentre);
    return l;
}
} // namespace

// The journal form as a receipt with its banner and defaults, a balanced journal of three lines
// with a cost centre, and the expert warning a locked account raises.
void registerJournalScenes(SceneRegistry &registry)
{
    // Seeding comes first so that the form finds the accounts when it opens.
    const auto seeded = [](SceneContext &context) {
        seedLedger(context.scope);
        return shellAt(context, QStringLiteral("/vouchers/new"));
    };
    registry.add({QStringLiteral("journal-receipt"), seeded, [](QWidget &window) { receipt(window); }});
    registry.add(
        {QStringLiteral("journal-balanced"), seeded, [](QWidget &window) {
             JournalEntryFormScreen *form = formIn(window);
             if (!form)
                 return;
             JournalEntryState &state = form->state();
             // Adds the third line, which has to exist before index 2 is updated below.
             state.addLine();
             // The three lines balance: 3000 + 742.5 on the debit side equals 3742.5 on the credit
             // side. Changing one amount means changing another.
             state.updateLine(
                 0, line(form, "acc-5200", "5200", "Shop rent", "إيجار المحل", 3000, 0, "March rent", "cc-front"));
             state.updateLine(1, line(form, "acc-5400", "5400", "Electricity", "الكهرباء", 742.5, 0, "Meter reading"));
             state.updateLine(2,
                              line(form, "acc-1113", "1113", "Riverside Bank", "بنك ضفة النهر", 0, 3742.5, "Transfer"));
             // The dropdown's choices load later than the line. More than one entry shows that
             // cost centres have arrived, so the chosen one can be displayed by name.
             settleUntil([&] { return form->cards()[0]->costCenterDropdown()->box()->count() > 1; });
         }});
    registry.add({QStringLiteral("journal-expert-warning"), seeded, [](QWidget &window) {
                      JournalEntryFormScreen *form = receipt(window);
                      if (!form)
                          return;
                      // The second line holds an account filled in by the receipt's defaults;
                      // activating its field is what brings up the warning. The wait then runs
                      // until the dialog exists under the window.
                      form->cards()[1]->accountField()->activate();
                      settleUntil([&] { return window.findChild<VConfirmDialog *>() != nullptr; });
                  }});
}
