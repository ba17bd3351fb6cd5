#include "QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void installQtTranslations(QObject *owner)
{
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    auto *translator = new QTranslator(owner);
    // The meta catalogue pulls in qtbase (core, widgets, printing, SQL) and any other module's catalogue.
    if (translator->load(QLocale(), QStringLiteral("qt"), QStringLiteral("_"), folder) ||
        translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"), folder))
        QCoreApplication::installTranslator(translator);
    else
        delete translator;
}
