#pragma once

#include "data/Dataset.h"

#include <QDialog>
#include <QSettings>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;

// "用户登陆": picks a user by the name of his employee and has the server check
// the password; a successful check makes him the data module's current user
// with the rights of his role. "记住用户名与密码" keeps the name and a token
// that stands for the password in login.ini (docs/administration.md).
class TfrmLogin : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget *parent = nullptr);
    ~TfrmLogin() override;

    // Runs the dialog modally; true when a user logged in.
    static bool execute(QWidget *owner);
    // login.ini next to the program, or in the per-user configuration folder
    // when the program folder is not writable.
    static QString settingsFile();
    // The demo account's password.
    static QString demoPassword();

    bool verifyLogin(const QString &loginName, const QString &password);
    void btnOkClick();
    void cxButton1Click();
    QString statusText() const;

    QComboBox *cbUserList;
    QLineEdit *edPassWord;
    QCheckBox *cb;
    QPushButton *btnOk;
    QPushButton *btnCancel;
    QPushButton *cxButton1;
    QStatusBar *dxStatusBar1;
    Dataset FDUser;
    std::unique_ptr<QSettings> inifile;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void setStatus(const QString &text);
    // Writes login.ini, readable by its owner only, without a password in it.
    void saveSettings();
    // After a login with the built-in administrator password: asks to change it.
    void offerPasswordChange();

    QLabel *m_status;
    // The remembered login of login.ini: the name, and the token that stands
    // for the password (never the password itself).
    QString m_rememberedName;
    QString m_storedToken;
    // The password box still stands for the remembered login.
    bool m_useToken = false;
    // Of the last successful verifyLogin: the token to remember, and how it logged in.
    QString m_token;
    bool m_loggedInByToken = false;
};
