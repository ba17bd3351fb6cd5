#pragma once

#include "TestFixture.h"

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

class GridView;
class TfrmBaseReport;

// Test data and reading aids for the report screens.

struct BillLine {
    int goods;
    double quantity;
    double amount;
    QString reason = {};    // business type of the line, on both its sides …
    QString outReason = {}; // … unless its outbound side has one of its own
};

// Writes a bill as the bill editor saves it, the header and then its lines;
// 0 for a warehouse, a partner or a department leaves it empty. `when` is 'yyyy-MM-dd HH:mm:ss'.
void addBill(TestFixture &fx, int sign, int inStore, int outStore, const QString &when, const QList<BillLine> &lines,
             int customer = 0, int depart = 0);

// What a grid shows, one line per shown row: the texts of the given fields
// joined by blanks, an empty text as "-"; a group row as "[<its title>]".
QStringList shownRows(const GridView &grid, const QStringList &fields);

// The person picks a row of the list screen that opens next as a picker, by
// one of its texts; `size`, when given, receives the size it opened at.
template <class Picker>
void pickNext(TestFixture &fx, const QString &field, const QString &text, QSize *size = nullptr)
{
    fx.ui().dialogs.enqueue([field, text, size](QDialog *d) {
        auto *picker = qobject_cast<Picker *>(d);
        if (size)
            *size = picker->size();
        picker->show();
        if (!picker->FDQuery1.locate(field, text))
            return int(QDialog::Rejected);
        picker->btnSelectClick();
        return picker->result();
    });
}

// Chooses a class in a report's class drop-down by its name, with a double-click.
void chooseClass(TfrmBaseReport &s, const QString &name);
