#pragma once

#include <QColor>
#include <QCoroTask>

class QWidget;

// The warning that stands between a user and an account the system filled in by its role.
namespace ExpertWarning {
// The orange of the warning's icon and of its "proceed" button.
inline constexpr QColor orange{0xF9, 0x73, 0x16};

enum class Kind {
    // The journal entry form's pre-filled lines.
    defaultAccounts,
    // The counterpart of a quick receipt or payment; the dialog also shows the accountant's
    // statement beside a tick box that cannot be ticked.
    counterpartAccount,
};

// True only when the user pressed "I'm an expert, proceed"; Cancel and a dismissal give false.
// Texts follow the layout direction of `context`.
QCoro::Task<bool> ask(QWidget *context, Kind kind);
} // namespace ExpertWarning
