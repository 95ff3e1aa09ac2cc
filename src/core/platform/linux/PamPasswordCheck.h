#pragma once

#include <QByteArray>
#include <QString>

namespace pemu {

enum class PasswordCheck { Accepted, Refused, TooManyTries, Unavailable };

// The name of the user running the program; empty when the user database does not know it.
QString currentUserName();

// Whether PAM can be asked about the present user at all.
bool pamUsable();

// Checks the present user's password with PAM (service "login"). Blocking and possibly slow
// (PAM delays failures): call it off the UI thread.
PasswordCheck checkPasswordWithPam(const QString& user, const QByteArray& password);

}  // namespace pemu
