#pragma once

#include <QString>
#include <functional>

class QDialog;

// Plays the person in the login dialog: types the name and the password and
// presses "确定"; when that login fails, cancels the dialog.
std::function<int(QDialog *)> typeLogin(const QString &name, const QString &password);
