#pragma once

#include <QList>
#include <QString>

// What the footer of the caller's grid shows under a column.
enum class PrintSummary { None, Sum, Count };

// One column of the caller's grid, as the print screen needs it to generate a
// template: in the grid's definition order, hidden columns included. A bill's
// header fields are handed over the same way, caption and field only.
struct PrintColumn {
    QString fieldName;
    QString caption;
    int width = 0; // pixels at 96 per inch, as the grid shows it now
    bool visible = true;
    int tag = 0; // 999: a button column of the bill editor, never printed
    // How its values print ("0.00", "yyyy-MM-dd"); empty: as the screen shows them.
    QString format;
    // The grid's footer under the column, "%1" standing for the value in footerFormat ("总共%1笔").
    PrintSummary summary = PrintSummary::None;
    QString footerFormat;
    bool numeric = false; // right-aligned on paper
};

// Tag of grid columns that a generated template leaves out.
inline constexpr int kNoPrintColumnTag = 999;

using PrintColumns = QList<PrintColumn>;
