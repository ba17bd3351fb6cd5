/*
 * Shows three password boxes in the edit frame's panel and, on 确定, runs refusal's checks in order.
 * If all pass, it stores the new password for the logged-in user and closes. The old password is
 * verified through the same login call used at sign-in, under the user's own name.
 */
#include "uChangePassword.h"

#include "data/UserLogin.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("修改密码");

QLineEdit *passwordBox(QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setEchoMode(QLineEdit::Password);
    // Each box is capped at the password length that UserLogin allows.
    edit->setMaxLength(UserLogin::kMaxPasswordLength);
    edit->setMinimumWidth(220);
    return edit;
}
} // namespace

TfrmChangePassword::TfrmChangePassword(QWidget *parent) : TfrmBaseEdit(parent)
{
    setWindowTitle(kCaption);
    btnsave->setText(QStringLiteral("确定"));
    btnSaveNew->hide();
    edOldPassword = passwordBox(Panel2);
    edNewPassword = passwordBox(Panel2);
    edConfirm = passwordBox(Panel2);
    auto *form = new QFormLayout(Panel2);
    form->addRow(QStringLiteral("原密码："), edOldPassword);
    form->addRow(QStringLiteral("新密码："), edNewPassword);
    form->addRow(QStringLiteral("确认新密码："), edConfirm);
    updateButtons();
}

void TfrmChangePassword::updateButtons()
{
    btnsave->setEnabled(true);
    btncancel->setEnabled(true);
}

QString TfrmChangePassword::refusal() const
{
    const TfrmDM &dm = TfrmDM::instance();
    if (!dm.user)
        return QStringLiteral("请先登录!");
    if (edNewPassword->text().isEmpty())
        return QStringLiteral("请输入新密码!");
    if (edNewPassword->text() != edNewPassword->text().trimmed())
        return QStringLiteral("新密码的开头和结尾不能是空格!"); // a login trims what is typed
    if (edNewPassword->text() != edConfirm->text())
        return QStringLiteral("两次输入的新密码不一致!");
    // Checked as a login checks it.
    const auto login = UserLogin::withPassword(TfrmDM::instance().FDConnection1, dm.user->name,
                                               edOldPassword->text().trimmed(), false);
    // A failed login, or one that succeeds for a different user id, counts as a wrong old
    // password.
    if (!login || login->userId != dm.user->id)
        return QStringLiteral("原密码不正确!");
    return {};
}

void TfrmChangePassword::btnsaveClick()
{
    if (const QString why = refusal(); !why.isEmpty()) {
        showWarning(this, kCaption, why);
        return;
    }
    // The new password is stored as typed. refusal has already made sure it has no leading or
    // trailing spaces, so it equals what a trimmed login would send.
    UserLogin::setPassword(dm().FDConnection1, dm().user->id, edNewPassword->text());
    showInfo(this, kCaption, QStringLiteral("密码修改成功!"));
    accept();
}
