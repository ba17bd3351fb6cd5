/*
 * Builds the login dialog, fills its user list from the server, restores a remembered login from
 * login.ini and checks what was entered. The constructor lists active employees' names through
 * FDUser and then reads the settings. A remembered name with a stored token puts placeholder stars
 * into the password box and sets m_useToken, and any typed edit clears it again. btnOkClick runs
 * verifyLogin, which checks either the token or the password through UserLogin and makes the
 * result the data module's current user with his role's rights. btnOkClick then writes or removes
 * the remembered token, drops a replaced token on the server and may offer a password change.
 */
#include "uLogin.h"

#include "admin/uChangePassword.h"
#include "app/WindowCloser.h"
#include "app/uFrmAbout.h"
#include "data/DbError.h"
#include "data/Interaction.h"
#include "data/SlotGuard.h"
#include "data/UserLogin.h"
#include "data/uFunction.h"
#include "data/udm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QVBoxLayout>

namespace {
// Every key of this dialog lies in the "login/" group of login.ini and is built by prefixing this
// string.
const QString kSection = QStringLiteral("login/");
const QString kToken = QStringLiteral("token");
// The key under which earlier versions kept the password itself.
const QString kOldPassword = QStringLiteral("password");
// The administrator's password in a new database (README.md), known to everybody.
const QString kBuiltInPassword = QStringLiteral("888888");
} // namespace

// FDUser is bound to the data module's connection here, so TfrmDM::instance() is needed before the
// dialog is built.
TfrmLogin::TfrmLogin(QWidget *parent) : QDialog(parent), FDUser(TfrmDM::instance().FDConnection1)
{
    setWindowTitle(QStringLiteral("用户登陆"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *logo = new QLabel(this);
    logo->setPixmap(productLogo(64));
    auto *title = new QLabel(maker::product, this);
    QFont titleFont = title->font();
    titleFont.setPixelSize(24);
    titleFont.setBold(true);
    title->setFont(titleFont);

    cbUserList = new QComboBox(this);
    cbUserList->setEditable(true);
    // A typed name confirmed with Enter is not a user: it stays out of the list.
    cbUserList->setInsertPolicy(QComboBox::NoInsert);
    cbUserList->setMinimumWidth(220);
    edPassWord = new QLineEdit(this);
    edPassWord->setEchoMode(QLineEdit::Password);
    cb = new QCheckBox(QStringLiteral("记住用户名与密码"), this);
    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("取消"), this);
    cxButton1 = new QPushButton(QStringLiteral("体验一下"), this);
    dxStatusBar1 = new QStatusBar(this);
    dxStatusBar1->setSizeGripEnabled(false);
    m_status = new QLabel(dxStatusBar1);
    m_status->setContentsMargins(6, 0, 6, 0);
    dxStatusBar1->addWidget(m_status, 1);
    // Stays until btnOkClick replaces it with the success or failure text.
    setStatus(QStringLiteral("请输入用户名与密码登录系统"));

    connectGuarded(btnOk, &QPushButton::clicked, this, &TfrmLogin::btnOkClick);
    connectGuarded(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connectGuarded(cxButton1, &QPushButton::clicked, this, &TfrmLogin::cxButton1Click);

    auto *head = new QHBoxLayout;
    head->addWidget(logo);
    head->addSpacing(12);
    head->addWidget(title, 1);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("用户："), cbUserList);
    form->addRow(QStringLiteral("密码："), edPassWord);
    form->addRow(QString(), cb);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cxButton1);
    buttons->addStretch();
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    // The outer layout has no spacing (the status bar sits flush); the inner
    // layouts would inherit that, so they set their own.
    head->setSpacing(8);
    buttons->setSpacing(8);
    form->setHorizontalSpacing(8);
    form->setVerticalSpacing(8);
    auto *body = new QVBoxLayout;
    body->setSpacing(6);
    body->setContentsMargins(24, 16, 24, 12);
    body->addLayout(head);
    body->addSpacing(12);
    body->addLayout(form);
    body->addSpacing(8);
    body->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body);
    layout->addWidget(dxStatusBar1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Without a connection the list stays empty and no login can succeed;
    // the connection failure itself was reported at start-up. The list holds
    // names only: the passwords stay on the server.
    cbUserList->clear();
    if (TfrmDM::instance().isConnected()) {
        // Only users who are neither deleted nor stopped and whose employee has a non-empty name
        // are listed, in user id order. The chosen name is what verifyLogin later receives as the
        // login name.
        FDUser.setSql(QStringLiteral("select c.emp_name from tb_user a join tb_employee c on (a.emp_id=c.id)\n"
                                     "where a.del=0 and a.is_stop=0 and coalesce(c.emp_name,'')<>''\n"
                                     "order by a.id"));
        FDUser.open();
        for (int row = 0; row < FDUser.recordCount(); ++row)
            cbUserList->addItem(FDUser.valueAt(row, QStringLiteral("emp_name")).toString());
    }
    // No entry is preselected, so the name box stays empty unless a remembered login fills it
    // below.
    cbUserList->setCurrentIndex(-1);
    cbUserList->setEditText(QString());

    // Kept for the dialog's lifetime because btnOkClick writes into it.
    inifile = std::make_unique<QSettings>(settingsFile(), QSettings::IniFormat);
    m_storedToken = inifile->value(kSection + kToken).toString();
    // btnOkClick stores this flag as 1 or 0, and toBool reads both.
    if (inifile->value(kSection + QStringLiteral("remember")).toBool()) {
        m_rememberedName = inifile->value(kSection + QStringLiteral("username")).toString();
        cbUserList->setEditText(m_rememberedName);
        if (!m_storedToken.isEmpty()) {
            // Stands for the remembered login until the person types a password.
            edPassWord->setText(QString(8, QLatin1Char('*')));
            m_useToken = true;
        } else {
            // A password remembered by an earlier version, in plain text: used
            // once more to fill the box, and taken out of the file at once.
            edPassWord->setText(inifile->value(kSection + kOldPassword).toString());
        }
        // Ticked, so the next successful login keeps remembering unless the person unticks it.
        cb->setChecked(true);
    }
    // The old password key is taken out even when remembering is off; saveSettings also narrows
    // the file's permissions.
    if (inifile->contains(kSection + kOldPassword))
        saveSettings();
    // textEdited fires only for the person's own edits and not for setText. The constructor's
    // fills therefore keep m_useToken, and any keystroke makes the typed text count as the
    // password.
    connectGuarded(edPassWord, &QLineEdit::textEdited, this, [this] { m_useToken = false; });
}

TfrmLogin::~TfrmLogin() = default;

// The dialog lives on the stack. The result is true only when btnOkClick reached accept() after a
// successful check.
bool TfrmLogin::execute(QWidget *owner)
{
    TfrmLogin dialog(owner);
    return interaction().runModal(&dialog) == QDialog::Accepted;
}

QString TfrmLogin::settingsFile() { return writableAppPath() + QStringLiteral("login.ini"); }

QString TfrmLogin::demoPassword() { return QStringLiteral("123456"); }

void TfrmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Closes the top-level window named frmStart only once this dialog is actually visible.
    closeTopLevelWindow(QStringLiteral("frmStart"));
}

bool TfrmLogin::verifyLogin(const QString &loginName, const QString &password)
{
    TfrmDM &dm = TfrmDM::instance();
    if (!dm.isConnected())
        return false;
    // The token is used only while the box is untouched and the name still equals the remembered
    // one. Otherwise the box's text goes to the server as the password.
    const bool byToken = m_useToken && loginName == m_rememberedName;
    const std::optional<UserLogin::Login> login =
        byToken ? UserLogin::withToken(dm.FDConnection1, loginName, m_storedToken)
                : UserLogin::withPassword(dm.FDConnection1, loginName, password.trimmed(), cb->isChecked());
    if (!login)
        return false;
    // Kept even when remembering is off. btnOkClick decides whether it goes into the file.
    m_token = login->token;
    m_loggedInByToken = byToken;

    QSqlQuery row = dm.FDConnection1.read(
        QStringLiteral("select a.role_id, a.emp_id, b.role_name from tb_user a LEFT JOIN tb_role b on "
                       "(a.role_id=b.id) where a.id=?"),
        {login->userId});
    // Credentials that matched still fail when no tb_user row has that id.
    if (!row.next())
        return false;
    // On a later login the existing user object is reused and every field below is overwritten.
    if (!dm.user)
        dm.user.emplace();
    TUser &u = *dm.user;
    u.id = login->userId;
    u.name = loginName;
    u.role_id = row.value(0).toInt();
    u.emp_id = row.value(1).toInt();
    u.role_name = row.value(2).toString();
    // Role id 1 makes the user a super user, which applyRights needs for administrator-only
    // screens.
    u.isSuper = u.role_id == 1;
    try {
        dm.loadRoleRights(u.role_id);
    } catch (const DbError &e) {
        // The login still counts; without rights rows every check of a
        // non-administrator is refused.
        showInfo(this, maker::product, e.message());
    }
    return true;
}

void TfrmLogin::btnOkClick()
{
    if (!verifyLogin(cbUserList->currentText(), edPassWord->text())) {
        setStatus(QStringLiteral("用户名与密码验证失败，请重新输入!"));
        return;
    }
    setStatus(QStringLiteral("用户验证成功!"));
    // A remembered login no longer kept ends on the server too.
    if (!m_storedToken.isEmpty() && m_storedToken != m_token)
        UserLogin::forget(TfrmDM::instance().FDConnection1, m_storedToken);
    // When remembering, the name, the token and the flag 1 are written. Otherwise the token is
    // removed but the name is left in the file, and the flag 0 makes the constructor ignore that
    // name.
    if (cb->isChecked()) {
        inifile->setValue(kSection + QStringLiteral("username"), cbUserList->currentText());
        inifile->setValue(kSection + kToken, m_token);
        inifile->setValue(kSection + QStringLiteral("remember"), 1);
    } else {
        inifile->remove(kSection + kToken);
        inifile->setValue(kSection + QStringLiteral("remember"), 0);
    }
    // Keeps the member equal to what the file now holds.
    m_storedToken = m_token;
    saveSettings();
    // Only password logins are compared, since a token login has placeholder stars in the box. A
    // typed " 888888 " also matches because of the trim.
    if (!m_loggedInByToken && edPassWord->text().trimmed() == kBuiltInPassword)
        offerPasswordChange();
    // Reached whatever the person answers about the password, so execute still reports a
    // successful login.
    accept();
}

void TfrmLogin::offerPasswordChange()
{
    // A "no" leaves the password unchanged, and the login goes on.
    if (!askYesNo(this, QStringLiteral("修改密码"),
                  QStringLiteral("您的密码还是初始密码 888888，谁都知道它。现在修改密码吗？\n"
                                 "（以后也可以在“系统设置”菜单的“修改密码”中修改。）")))
        return;
    TfrmChangePassword dialog(this);
    interaction().runModal(&dialog);
}

void TfrmLogin::saveSettings()
{
    // sync writes the file at once, so the permission change below applies to a file that exists.
    inifile->remove(kSection + kOldPassword);
    inifile->sync();
    // The file holds a remembered login: for its owner's eyes only.
    QFile::setPermissions(inifile->fileName(), QFile::ReadOwner | QFile::WriteOwner);
}

void TfrmLogin::cxButton1Click()
{
    // Fills the demo account's name and password and then goes the same way as the OK button.
    cbUserList->setEditText(QStringLiteral("测试用户"));
    edPassWord->setText(demoPassword());
    btnOkClick();
}

// The text currently shown in the status bar's label.
QString TfrmLogin::statusText() const { return m_status->text(); }

void TfrmLogin::setStatus(const QString &text) { m_status->setText(text); }
