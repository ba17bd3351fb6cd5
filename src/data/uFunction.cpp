#include "uFunction.h"

#include "Interaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUuid>
#include <charconv>
#include <cmath>
#include <cstring>

QString getAppPath()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

QString writableAppPath()
{
    const QString app = getAppPath();
    if (QFileInfo(app).isWritable())
        return app;
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    QDir().mkpath(dir);
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir;
}

void showWarning(QWidget *owner, const QString &caption, const QString &message)
{
    interaction().showWarning(owner, caption, message);
}

void showInfo(QWidget *owner, const QString &caption, const QString &message)
{
    interaction().showInfo(owner, caption, message);
}

void showError(QWidget *owner, const QString &message) { interaction().showError(owner, message); }

bool askYesNo(QWidget *owner, const QString &caption, const QString &message)
{
    return interaction().askYesNo(owner, caption, message);
}

QString newGuidText() { return QUuid::createUuid().toString(QUuid::Id128).toUpper(); }

double roundFloat(int places, double value)
{
    if (value == 0.0)
        return 0.0;
    if (!std::isfinite(value))
        return value;
    if (places < 0)
        places = 0;

    // 15 significant digits: "d.dddddddddddddde±xx". No allocation: grids round every fetched row.
    char buf[40];
    const char *end = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14).ptr;
    char digits[15];
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    int exponent = 0;
    std::from_chars(buf + (buf[17] == '+' ? 18 : 17), end, exponent);

    // Number of leading digits kept; the units digit is the one at index `exponent`.
    const int keep = exponent + places + 1;
    if (keep <= 0) {
        // Every kept digit is zero; only a first dropped digit of 5+ at the
        // position right after the last kept place rounds up.
        if (keep == 0 && digits[0] >= '5')
            return std::copysign(std::pow(10.0, -places), value);
        return 0.0;
    }
    double result = 0;
    if (keep >= 15) {
        std::from_chars(buf, end, result); // nothing to drop
    } else {
        // The kept digits as a whole number times a power of ten, with a leading 0 for a carry.
        char text[40];
        text[0] = '0';
        std::memcpy(text + 1, digits, keep);
        if (digits[keep] >= '5') {
            for (int i = keep; text[i]++ == '9'; --i)
                text[i] = '0';
        }
        char *p = text + keep + 1;
        *p++ = 'e';
        p = std::to_chars(p, text + sizeof text, exponent - keep + 1).ptr;
        std::from_chars(text, p, result);
    }
    return value < 0 ? -result : result;
}
