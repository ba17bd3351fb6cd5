// Writes the product logo as the desktop icon into the folder given:
// <folder>/<size>x<size>/apps/ckstock.png for the usual icon sizes.
#include "app/uFrmAbout.h"
#include "frames/ubaseform.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setFont(TfrmBaseForm::defaultFont());
    const QString folder = app.arguments().value(1);
    for (int size : {48, 64, 128, 256}) {
        const QString dir = QStringLiteral("%1/%2x%2/apps").arg(folder).arg(size);
        if (!QDir().mkpath(dir) || !productLogo(size).save(dir + QStringLiteral("/ckstock.png"))) {
            std::fprintf(stderr, "cannot write the icon into %s\n", qPrintable(dir));
            return 1;
        }
    }
    return 0;
}
