/*
 * Registers the screenshot scenes for salaries, payrolls and payslips. Each seeded builder signs
 * in, writes employees, salaries and attendance in one transaction, and then takes three payrolls
 * through the repository to different stages before opening a route. The returned ids choose which
 * payroll or payslip the route shows. Since the screens load asynchronously, the actions run the
 * event loop until a screen reports that it is ready or a time limit passes.
 */
#include "scene_registry.h"

#include "core/app_scope.h"
#include "core/db/app_database.h"
#include "core/utils/local_days.h"
#include "features/hr/data/payroll_repository.h"
#include "features/hr/ui/screens/payroll_detail_screen.h"
#include "features/hr/ui/screens/payroll_screen.h"
#include "features/hr/ui/screens/payslip_screen.h"
#include "features/hr/ui/screens/salary_config_screen.h"
#include "features/hr/ui/widgets/salary_form_dialog.h"
#include "shared/widgets/v_text_controller.h"
#include "shared/widgets/v_text_field.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QCoroTask>
#include <QDate>
#include <QElapsedTimer>
#include <QWidget>

#include <functional>

namespace {

// Tests the condition before every pass, so it returns at once when it already holds. After 3000
// ms it gives up without reporting it, so callers check again whatever they depend on.
void settlePayrollScene(const std::function<bool()> &condition)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Puts the number, padded to four digits, in both the first and the last group: 7 gives
// 7a3e0007-0000-4c1d-8b2a-5e9f0c1d0007. The ids are the same on every run, and numbers must stay
// below 10000 to keep the length.
QString payrollSeedId(int n)
{
    return QStringLiteral("7a3e%1-0000-4c1d-8b2a-5e9f0c1d%2").arg(n, 4, 10, QLatin1Char('0')).arg(n, 4, 10, QLatin1Char('0'));
}

// The salary and attendance figures of one employee. A null phone leaves the contact's phone
// unset, and absentDays marks that many days from the start of each month as absent.
struct Staff
{
    const char *en;
    const char *ar;
    const char *phone;
    double base;
    double allowances;
    double deductions;
    const char *frequency;
    int absentDays;
};

// The rows differ on purpose in pay frequency, absences and deductions. In the last one the
// deductions exceed base and allowances together: 4200 + 0 - 4400 = -200. The order matters,
// because the seeding picks employees by index.
const Staff kStaff[] = {
    {"Amal Haddad", "أمل حداد", "0551234567", 6500, 1625, 0, "monthly", 0},
    {"Badr Salem", "بدر سالم", nullptr, 4800, 1200, 150, "monthly", 1},
    {"Dana Youssef", "دانة يوسف", "0559876543", 3200, 800, 0, "weekly", 3},
    {"Omar Nasser", "عمر ناصر", nullptr, 4200, 0, 4400, "biweekly", 0},
};

// The ids the routes need: one payroll for each stage, and the employee whose payslip is opened
// from the paid one.
struct SeededPayrolls
{
    QString draft;
    QString approved;
    QString paid;
    QString paidEmployee;
};

// Four employees with their salaries and attendance, last month's payroll paid,
// the month before approved with one line paid, and this month's a draft.
SeededPayrolls seedPayrolls(SceneContext &context)
{
    // The payroll's steps queue their changes, which only a signed-in tenant can.
    signInScene(context);
    AppScope &scope = context.scope;
    const bool arabic = context.language == u"ar";
    // Starting from the first of the month keeps addMonths exact, since no day has to be cut to
    // fit a shorter month, and January steps back into the previous year's December.
    const QDate thisMonth(QDate::currentDate().year(), QDate::currentDate().month(), 1);
    const QDate lastMonth = thisMonth.addMonths(-1);
    std::vector<QString> staff;
    // The lambda holds references to locals of this function, so the wait below must finish before
    // they are read or go out of scope.
    auto writing = scope.appDatabase().transaction([&](SqlConnection &c) {
        int n = 0;
        for (const Staff &s : kStaff) {
            const QString id = payrollSeedId(++n);
            staff.push_back(id);
            auto contact = ContactsCompanion::insert(id, arabic ? QString::fromUtf8(s.ar) : QString::fromUtf8(s.en));
            contact.isEmployee = true;
            if (s.phone)
                contact.phone = QString::fromLatin1(s.phone);
            c.insert(contact);
            // Salary ids start at 101 and attendance ids above 1200, which keeps them apart from
            // the contact ids 1 to 4.
            auto salary = EmployeeSalariesCompanion::insert(payrollSeedId(100 + n), id, s.base);
            salary.allowances = s.allowances;
            salary.deductions = s.deductions;
            salary.paymentFrequency = QString::fromLatin1(s.frequency);
            c.insert(salary);
            // Each of the three payrolls' months, this one up to yesterday.
            int k = 0;
            // Runs from the first day of the month before last up to yesterday. On the first of a
            // month the current one therefore gets no attendance at all.
            for (QDate date = lastMonth.addMonths(-1); date < QDate::currentDate(); date = date.addDays(1)) {
                // Qt counts Monday as 1, so 5 is Friday, which gets no record. An absence that
                // would fall on a Friday is lost too: three absent days give only two records when
                // the month starts on a Friday.
                if (date.dayOfWeek() == 5)
                    continue;
                const int day = date.day();
                // Absence is tested first and wins over lateness. With three absent days, days 1
                // to 3 are absent, days 9, 18 and 27 late, and the others present.
                const QString status = day <= s.absentDays ? u"absent"_qs : day % 9 == 0 ? u"late"_qs : u"present"_qs;
                // Each employee has a block of 200 numbers: the first starts at 1201, the second
                // at 1401. Three months hold at most 92 days, so the blocks cannot overlap.
                auto row = AttendancesCompanion::insert(payrollSeedId(1000 + n * 200 + ++k), id,
                                                        LocalDays::midnight(date), status);
                c.insert(row);
            }
        }
    });
    QCoro::waitFor(writing);
    PayrollRepository &payrolls = scope.service<PayrollRepository>();
    SeededPayrolls seeded;
    const QDate twoAgo = lastMonth.addMonths(-1);
    // Each step is awaited before the next, because approving needs the id that generating returns
    // and paying follows approval.
    seeded.paid = QCoro::waitFor(payrolls.generatePayroll(lastMonth.month(), lastMonth.year()));
    QCoro::waitFor(payrolls.approvePayroll(seeded.paid));
    QCoro::waitFor(payrolls.markAllPaid(seeded.paid));
    // The third employee, with weekly pay and three absent days a month, is the one on the
    // payslip.
    seeded.paidEmployee = staff[2];
    seeded.approved = QCoro::waitFor(payrolls.generatePayroll(twoAgo.month(), twoAgo.year()));
    QCoro::waitFor(payrolls.approvePayroll(seeded.approved));
    // Only the first employee's line is marked paid, which leaves this payroll approved but partly
    // paid. If no line comes back, the step is skipped.
    if (auto item = QCoro::waitFor(payrolls.getPayrollItem(seeded.approved, staff[0])))
        QCoro::waitFor(payrolls.markItemPaid(item->id));
    // Neither approved nor paid afterwards, so it stays as it was generated.
    seeded.draft = QCoro::waitFor(payrolls.generatePayroll(thisMonth.month(), thisMonth.year()));
    return seeded;
}

// Builds an action that waits for a screen of the given type. The screen is searched for on every
// pass because it may appear only after some events have run; until then it counts as not loaded.
template <class Screen> std::function<void(QWidget &)> whenLoaded()
{
    return [](QWidget &window) {
        settlePayrollScene([&] {
            auto *screen = window.findChild<Screen *>();
            return screen && screen->isLoaded();
        });
    };
}

// The pointer to member selects which id goes into the route, so one function serves all three
// stages: &SeededPayrolls::paid opens the payroll stored in seeded.paid. All three payrolls are
// seeded each time, whichever is shown.
Scene detailScene(const char *name, QString SeededPayrolls::*which)
{
    return {QString::fromLatin1(name),
            [which](SceneContext &context) {
                const SeededPayrolls seeded = seedPayrolls(context);
                return shellAt(context, QStringLiteral("/hr/payroll/") + seeded.*which);
            },
            whenLoaded<PayrollDetailScreen>()};
}

} // namespace

// The salary list and its dialog refusing an amount, the payroll list with the generate dialog,
// a payroll's detail as a draft, approved with a line paid and paid, and a payslip.
void registerHrPayrollScenes(SceneRegistry &registry)
{
    registry.add({QStringLiteral("hr-salary-list"),
                  [](SceneContext &context) {
                      seedPayrolls(context);
                      return shellAt(context, QStringLiteral("/hr/salaries"));
                  },
                  [](QWidget &window) {
                      // Any view other than loading ends the wait, so an empty or failed list
                      // would be pictured as it is.
                      settlePayrollScene([&] {
                          auto *screen = window.findChild<SalaryConfigScreen *>();
                          return screen && screen->view() != SalaryConfigScreen::View::loading;
                      });
                  }});
    registry.add({QStringLiteral("hr-salary-dialog-error"),
                  [](SceneContext &context) {
                      seedPayrolls(context);
                      return shellAt(context, QStringLiteral("/hr/salaries"));
                  },
                  [](QWidget &window) {
                      settlePayrollScene([&] { return window.findChild<SalaryConfigScreen *>() != nullptr; });
                      auto *screen = window.findChild<SalaryConfigScreen *>();
                      if (!screen)
                          return;
                      screen->showSalaryDialog(std::nullopt);
                      auto *dialog = window.findChild<SalaryFormDialog *>();
                      // The employee box may be filled after the dialog opens, so an entry is
                      // awaited before one is chosen.
                      settlePayrollScene([&] { return dialog && dialog->employeeBox()->count() > 0; });
                      if (!dialog)
                          return;
                      dialog->employeeBox()->setCurrentIndex(1);
                      // One amount has a thousands comma and the other is not a number, which
                      // gives the dialog something to refuse.
                      dialog->baseField()->controller()->setText(QStringLiteral("1,000"));
                      dialog->allowancesField()->controller()->setText(QStringLiteral("abc"));
                      // Saving is a coroutine; waiting for it, and then running the events once
                      // more, lets its outcome reach the dialog before the picture.
                      QCoro::waitFor(dialog->save());
                      QCoreApplication::processEvents();
                  }});
    registry.add({QStringLiteral("hr-payroll-list"),
                  [](SceneContext &context) {
                      seedPayrolls(context);
                      return shellAt(context, QStringLiteral("/hr/payroll"));
                  },
                  [](QWidget &window) {
                      settlePayrollScene([&] {
                          auto *screen = window.findChild<PayrollScreen *>();
                          return screen && screen->view() != PayrollScreen::View::loading;
                      });
                  }});
    registry.add({QStringLiteral("hr-payroll-generate"),
                  [](SceneContext &context) {
                      seedPayrolls(context);
                      return shellAt(context, QStringLiteral("/hr/payroll"));
                  },
                  [](QWidget &window) {
                      // Waits only until the screen exists, not until its list has loaded, since
                      // the dialog is opened from the screen itself.
                      settlePayrollScene([&] { return window.findChild<PayrollScreen *>() != nullptr; });
                      if (auto *screen = window.findChild<PayrollScreen *>())
                          screen->showGenerateDialog();
                      QCoreApplication::processEvents();
                  }});
    registry.add(detailScene("hr-payroll-draft", &SeededPayrolls::draft));
    registry.add(detailScene("hr-payroll-approved", &SeededPayrolls::approved));
    registry.add(detailScene("hr-payroll-paid", &SeededPayrolls::paid));
    // The route takes the payroll id and then the employee id, so both must come from the same
    // seeding.
    registry.add({QStringLiteral("hr-payslip"),
                  [](SceneContext &context) {
                      const SeededPayrolls seeded = seedPayrolls(context);
                      return shellAt(context, QStringLiteral("/hr/payslip/") + seeded.paid + u'/' + seeded.paidEmployee);
                  },
                  whenLoaded<PayslipScreen>()});
}
