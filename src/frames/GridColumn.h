#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// How a grid column shows and edits its field.
enum class EditorKind {
    Text,     // free text
    ReadOnly, // a label; never edited in the grid
    Check,    // check box (boolean fields)
    Ellipsis, // text with a "…" button that runs the column's action
    Button,   // no field: a "…" button always shown in every row
    DropDown, // choice from the column's items
    Date,     // date with a calendar
    DateTime, // date and time
    Number,   // number with the company's decimals for its kind
    Masked,   // text shown and typed as one "*" per character (passwords)
};

// What the footer shows under a column.
enum class Summary { None, Sum, Count };

struct GridColumn {
    QString field;   // dataset field; empty for a Button or a picture-only column
    QString caption; // header text
    EditorKind kind = EditorKind::Text;
    // Decimals of a Number column: 1 quantity, 2 price, 3 amount (company settings), 0 none.
    int decimalsKind = 0;
    QStringList items; // DropDown choices
    // Ellipsis and Button columns: runs when the button is pressed, with the
    // dataset row it belongs to (the row is current by then; a click on a row
    // the dataset may not move to runs nothing).
    std::function<void(int row)> onButton;
    QString band; // caption of the band above the column; consecutive equal bands merge
    Summary summary = Summary::None;
    int width = 0; // initial and smallest fitted width in pixels; 0 = fitted to the content
    int tag = 0;   // 999: a working column (buttons) that printouts leave out
    // Ellipsis columns: a changed text typed into the cell goes here instead of
    // into the field, so the screen can look the typed number up and fill the
    // row. False: the text was refused (the screen said why), the row is unchanged.
    std::function<bool(const QString &text)> onValidate;
    // Shown in the column's own way (a Number with its decimals) but never edited in the grid.
    bool readOnly = false;
    // Footer text around the summary value, "%1" standing for it (for example "总共%1笔").
    QString footerFormat;
    // Caption of a Button column's buttons (empty: "…").
    QString buttonText;
    // A picture chosen per row, drawn before the cell's text (alone when the column has no field).
    std::function<QIcon(const Dataset &, int row)> icon;
    // Kept out of sight until the person shows it with the column chooser (a
    // group key, a field a colouring rule reads, a column few need).
    bool hidden = false;
    // Alignment of the cell's text when it differs from the kind's own (numbers shown as text).
    Qt::Alignment alignment = {};
};
