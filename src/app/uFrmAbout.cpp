/*
 * Draws the product logo and builds the fixed-size about dialog. productLogo paints the logo at
 * any size, and the login dialog and the main window's icon use it too. The dialog places the logo
 * beside a column holding the product name, the version, the service phone, the chat account and
 * an ownership line with the current year. The maker namespace supplies those texts, and the
 * default OK button closes the dialog.
 */
#include "uFrmAbout.h"

#include "data/SlotGuard.h"
#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

// Paints a rounded square filled with a diagonal orange gradient and puts one bold white character
// in its centre. The pixmap is first filled transparent so that the corners outside the rounded
// frame stay see-through.
QPixmap productLogo(int size)
{
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, size, size);
    g.setColorAt(0, QColor(0xf5, 0xa6, 0x23));
    g.setColorAt(1, QColor(0xe0, 0x6c, 0x10));
    QPainterPath frame;
    // The frame is inset by one pixel so that its antialiased edge is not clipped. Its corner
    // radius is a sixth of the size, which is 16 px at 96.
    frame.addRoundedRect(QRectF(1, 1, size - 2, size - 2), size / 6.0, size / 6.0);
    p.fillPath(frame, g);
    QFont f = p.font();
    f.setBold(true);
    // The glyph height is 11/20 of the size in integer arithmetic: 96 gives 52 px and 64 gives 35
    // px.
    f.setPixelSize(size * 11 / 20);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, size, size), Qt::AlignCenter, QStringLiteral("库"));
    return pm;
}

TfrmAbout::TfrmAbout(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("关于"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    imgLogo = new QLabel(this);
    imgLogo->setPixmap(productLogo(96));
    imgLogo->setAlignment(Qt::AlignTop);

    lblTitle = new QLabel(maker::product, this);
    QFont big = lblTitle->font();
    big.setPixelSize(28);
    big.setBold(true);
    lblTitle->setFont(big);
    lblVersion = new QLabel(QStringLiteral("Version:20220501"), this);
    lblPhone = new QLabel(QStringLiteral("服务电话：") + maker::servicePhone, this);
    lblChat = new QLabel(QStringLiteral("微信：") + maker::chatAccount, this);
    // The year comes from the system clock each time the dialog is built.
    lblCopyright =
        new QLabel(QStringLiteral("Copyright © %1 岑柚软件 版权所有").arg(QDate::currentDate().year()), this);

    btnOk = new QPushButton(QStringLiteral("确定"), this);
    btnOk->setDefault(true);
    connectGuarded(btnOk, &QPushButton::clicked, this, [this] { accept(); });

    auto *texts = new QVBoxLayout;
    for (QLabel *l : {lblTitle, lblVersion, lblPhone, lblChat, lblCopyright})
        texts->addWidget(l);
    auto *top = new QHBoxLayout;
    top->addWidget(imgLogo);
    top->addSpacing(16);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOk);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->addLayout(top);
    layout->addSpacing(12);
    layout->addLayout(buttons);
    // The dialog takes its layout's size hint and cannot be resized.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}
