/*
 * Each setter compares first and emits changed() only for a different value, so repeating a value
 * causes no second notification.
 */
#include "core/auth/login_form_state.h"

LoginFormState::LoginFormState(QObject *parent) : QObject(parent) {}

void LoginFormState::setError(std::optional<QString> error)
{
    if (error == m_error)
        return;
    m_error = std::move(error);
    emit changed();
}

void LoginFormState::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit changed();
}
