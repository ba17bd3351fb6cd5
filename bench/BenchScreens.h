#pragma once

// What the screen benchmarks share: a report screen shown at a fixed size,
// its grid painted, a period set, and the baseline of reading a statement's
// rows into memory as a dataset keeps them.

#include "data/DbConnection.h"
#include "frames/GridView.h"
#include "frames/uBaseReport.h"

#include <QCoreApplication>
#include <QDateEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>

inline void showScreen(TfrmBaseReport &screen)
{
    screen.resize(1280, 720);
    screen.show();
    QCoreApplication::processEvents();
}

inline void paint(TfrmBaseReport &screen)
{
    QCoreApplication::processEvents();
    screen.cxGrid1->table()->viewport()->repaint();
}

// The period from `from` up to the day before `to` ('yyyy-MM-dd' each).
inline void setPeriod(TfrmBaseReport &screen, const QString &from, const QString &to)
{
    screen.cxDateEdit1->setDate(QDate::fromString(from, Qt::ISODate));
    screen.cxDateEdit2->setDate(QDate::fromString(to, Qt::ISODate).addDays(-1));
}

// Every row and column of a statement fetched into memory, as a dataset keeps them.
inline int fetchAll(DbConnection &db, const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = db.read(sql, binds);
    const int columns = q.record().count();
    QList<QVariantList> rows;
    while (q.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int c = 0; c < columns; ++c)
            row << q.value(c);
        rows << row;
    }
    return int(rows.size());
}
