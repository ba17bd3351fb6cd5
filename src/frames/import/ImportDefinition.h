#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>

// How an imported cell becomes the value of its field.
enum class ImportKind {
    Text,      // text; a number cell gives its digits (a code keeps its leading zeros only as a text cell)
    Number,    // a decimal number; digits stored as text are read too
    Flag,      // 是/否, 1/0, true/false
    ClassPath, // a class by its name or its path "一级/二级", created when missing; the field takes its id
    Unit,      // a unit by name, added to the units when missing; the field keeps the name
    Reference, // a row of another table by its number; the field takes its id
};

// A column of a list that a sheet can fill.
struct ImportColumn {
    QString field;        // the column written; for ClassPath and Reference the id it stores
    QString caption;      // the template's caption, as the screen shows it
    QStringList synonyms; // other captions that mean the same ("编号", "名称", "规格型号")
    ImportKind kind = ImportKind::Text;
    bool required = false;    // besides the list's own required fields
    bool notNegative = false; // prices, quantities and limits
    QString note;             // what the template says is allowed, beyond required and length
    QString example;          // the template's example row
    // ClassPath: the class table and the classes that count ("is_stop=0 and del=0").
    // Reference: the table and its number column (store_no) and what it names ("仓库").
    QString table;
    QString keyColumn;
    QString condition;
    QString names;
};

// What a list screen lets a sheet bring in; no columns: the screen has no import.
struct ImportDefinition {
    QList<ImportColumn> columns;
    // The fields that identify a row, unique within a sheet and matched against
    // the table to change a row rather than add one ("goods_no").
    QStringList keyFields;
    // Which rows of the table a sheet's row can match ("del=0").
    QString existingCondition;
    // Works out fields the screen derives from others before a row is
    // compared and written (the amount of opening stock); `fields` names the
    // values in order, `values` holds them.
    std::function<void(const QStringList &fields, QVariantList &values)> complete;
    QStringList completedFields; // the fields `complete` sets, written beside the columns'
    // The name whose pinyin initials go to "pym" where the list's grid leaves
    // them alone but its record dialog computes them; empty: the list's pinyinOf.
    QString pinyinOf;
};
