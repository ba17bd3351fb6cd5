// Checking a sheet against a list's rules before anything is written.
#include "ImportCells.h"
#include "ImportPlan.h"

#include "data/DbConnection.h"
#include "data/udm.h"
#include "frames/ListDefinition.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>

namespace {

// The top class's code. resolveClasses asks for it explicitly, so the top class is found even when
// the column's condition leaves it out.
const QString kRootClassCode = QStringLiteral("000");

// Empty on either side is equal only when both are empty. A Bool on either side compares as bool.
// Two numbers compare within a relative tolerance of 1e-9 (1.0 and 1.0000000001 are equal), and
// anything else compares as exact text.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aEmpty = isEmptyCell(a);
    const bool bEmpty = isEmptyCell(b);
    if (aEmpty || bEmpty)
        return aEmpty == bEmpty;
    if (a.typeId() == QMetaType::Bool || b.typeId() == QMetaType::Bool)
        return a.toBool() == b.toBool();
    bool aNumber = false;
    bool bNumber = false;
    const double x = a.toDouble(&aNumber);
    const double y = b.toDouble(&bNumber);
    // When a is held as text it compares as text even if it reads as a number, so "01" and 1
    // differ.
    if (aNumber && bNumber && a.typeId() != QMetaType::QString)
        return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
    return a.toString() == b.toString();
}

// One row of a class table as resolveClasses reads it.
struct ClassNode {
    int id = 0;
    int parentId = 0;
    QString code;
};

// Builds an ImportPlan in passes that run() calls in a fixed order. Later passes depend on
// m_fieldOfColumn from planFields and on m_badRows filled by the passes before them.
class SheetCheck
{
public:
    SheetCheck(DbConnection &db, const ListDefinition &list, const Sheet &sheet, const ColumnMatch &match)
        : m_db(db), m_list(list), m_import(list.import), m_sheet(sheet), m_match(match)
    {}

    ImportPlan run();

private:
    // A converted cell whose text still has to become an id. The cells are collected while rows
    // are read so the lookups can be done in batches afterwards.
    struct CellRef {
        int row;    // index in m_plan.rows
        int column; // index in m_import.columns
        QString text;
    };

    void planFields();
    void checkRequiredColumns();
    void readRow(const SheetRow &row);
    void problem(int rowNumber, int column, const QVariant &cell, const QString &reason);
    void resolveReferences();
    void resolveClasses();
    QVariant classOf(const CellRef &ref);
    void resolveUnits();
    // A new row's required fields: each empty cell is a problem.
    void checkRequiredValues(int planRow);
    void checkKeys();
    void matchExisting();
    // The cell of a plan row in the sheet, as read.
    QVariant sheetCell(int planRow, int column) const
    {
        // Plan row r is sheet row captionRow + 1 + r, because readRow appends every row below the
        // caption row. A missing cell gives a null QVariant.
        return m_sheet.rows[m_match.captionRow + 1 + planRow].cells.value(m_match.sheetColumn[column]);
    }

    DbConnection &m_db;
    const ListDefinition &m_list;
    const ImportDefinition &m_import;
    const Sheet &m_sheet;
    const ColumnMatch &m_match;
    ImportPlan m_plan;
    QList<int> m_fieldOfColumn;           // per import column: its index in m_plan.fields, -1 unmatched
    QList<int> m_columnOfField;           // per plan field: its import column, -1 for derived fields
    QList<CellRef> m_references;          // cells naming rows of other tables
    QList<CellRef> m_classes;             // cells naming classes
    QList<CellRef> m_units;               // cells naming units
    // Rows in this set are skipped by checkKeys and left unmatched by matchExisting, but they stay
    // in m_plan.rows so indexes keep lining up.
    QSet<int> m_badRows;                  // rows with a problem: not matched against the table
    // The index is into m_plan.newClasses. The parent key is "#id" for an existing parent or
    // "@index" for a planned one, so the same new path named by several rows is planned only once.
    QHash<QString, int> m_plannedClasses; // parent key + "/" + folded name → planned index
    QSet<QString> m_required;             // fields a row cannot do without
    int m_rootClass = 0;
    QString m_rootName; // "全部": the top class, named as the tree shows it
    QHash<int, ClassNode> m_classNodes;
    // A name used under several parents has several ids, which makes a one-level path ambiguous.
    QHash<QString, QList<int>> m_classesNamed; // folded name → ids
    // When a parent has two children with the same folded name, the first one read wins.
    QHash<QString, int> m_childClass;          // parent id + "/" + folded name → id
};

void SheetCheck::planFields()
{
    m_plan.table = m_list.updateTable;
    for (int i = 0; i < m_import.columns.size(); ++i) {
        const ImportColumn &column = m_import.columns[i];
        // A list column not found in the sheet gets no plan field, and the plan fields keep the
        // import columns' order.
        if (m_match.sheetColumn.value(i, -1) < 0) {
            m_fieldOfColumn << -1;
            continue;
        }
        m_fieldOfColumn << int(m_plan.fields.size());
        m_columnOfField << i;
        if (column.kind == ImportKind::ClassPath) {
            m_plan.classFields << int(m_plan.fields.size());
            m_plan.classTable = column.table;
        }
        m_plan.fields << column.field;
        m_plan.captions << column.caption;
    }
    // Completed fields that are not already imported are appended with no column (-1), which keeps
    // m_columnOfField aligned with m_plan.fields. Their caption is the field name.
    for (const QString &field : m_import.completedFields)
        if (!m_plan.fields.contains(field)) {
            m_plan.fields << field;
            m_plan.captions << field;
            m_columnOfField << -1;
        }
}

void SheetCheck::problem(int rowNumber, int column, const QVariant &cell, const QString &reason)
{
    m_plan.problems.append({rowNumber, m_import.columns[column].caption, cellText(cell), reason});
}

void SheetCheck::checkRequiredColumns()
{
    // A field is required when either the list or the import column says so.
    for (const RequiredField &r : m_list.required)
        m_required.insert(r.field);
    for (const ImportColumn &column : m_import.columns)
        if (column.required)
            m_required.insert(column.field);
    for (int i = 0; i < m_import.columns.size(); ++i) {
        const ImportColumn &column = m_import.columns[i];
        if (m_required.contains(column.field) && m_fieldOfColumn[i] < 0)
            m_plan.problems.append({0, column.caption, {}, QStringLiteral("表格中没有这一列，它是必填的")});
    }
    bool any = false;
    for (int field : m_fieldOfColumn)
        any = any || field >= 0;
    if (!any)
        m_plan.problems.append({0, {}, {}, QStringLiteral("表格中没有可以导入的列，请检查标题行")});
}

void SheetCheck::readRow(const SheetRow &sheetRow)
{
    const TableColumns &table = m_db.columns(m_list.updateTable);
    ImportPlan::Row row;
    row.number = sheetRow.number;
    // One null slot per plan field. Empty cells leave their slot null, so matchExisting can later
    // keep an existing row's value there.
    row.values = QVariantList(m_plan.fields.size());
    const int rowIndex = int(m_plan.rows.size());
    // Counting the problems before the loop lets a single bad cell mark the whole row bad. The row
    // is still appended so plan indexes stay aligned with sheet rows.
    const int problemsBefore = int(m_plan.problems.size());
    for (int i = 0; i < m_import.columns.size(); ++i) {
        const int field = m_fieldOfColumn[i];
        if (field < 0)
            continue;
        const ImportColumn &column = m_import.columns[i];
        const QVariant cell = sheetRow.cells.value(m_match.sheetColumn[i]);
        if (isEmptyCell(cell))
            continue; // required only of a new row: an existing row keeps its value
        Converted converted;
        switch (column.kind) {
        case ImportKind::Number:
            converted = toNumber(cell, column.notNegative);
            break;
        case ImportKind::Flag:
            converted = toFlag(cell);
            break;
        default:
            converted = toText(cell);
        }
        // Reference and class cells hold names at this point, not the ids they will store, so the
        // table's column limits are skipped for them; classOf checks class names on its own.
        if (converted.problem.isEmpty() && column.kind != ImportKind::ClassPath && column.kind != ImportKind::Reference)
            if (const ColumnInfo *info = table.find(column.field))
                converted.problem = info->refusal(converted.value, column.caption);
        if (!converted.problem.isEmpty()) {
            problem(row.number, i, cell, converted.problem);
            continue;
        }
        // The converted value is stored now as well. For references and classes it is replaced by
        // the id later, or stays text if the name cannot be resolved.
        const CellRef ref{rowIndex, i, converted.value.toString()};
        if (column.kind == ImportKind::Reference)
            m_references << ref;
        else if (column.kind == ImportKind::ClassPath)
            m_classes << ref;
        else if (column.kind == ImportKind::Unit)
            m_units << ref;
        row.values[field] = converted.value;
    }
    if (m_plan.problems.size() > problemsBefore)
        m_badRows.insert(rowIndex);
    m_plan.rows.append(std::move(row));
}

void SheetCheck::resolveReferences()
{
    // Per column: the folded numbers asked for and the ids found, the first not deleted row winning.
    QHash<int, QHash<QString, int>> found;
    // For each column, asked holds each distinct folded key once, in first-seen order, keeping its
    // sheet spelling for the query.
    QHash<int, QVariantList> asked;
    QHash<int, QSet<QString>> seen;
    for (const CellRef &ref : m_references)
        if (!seen[ref.column].contains(keyText(ref.text))) {
            seen[ref.column].insert(keyText(ref.text));
            asked[ref.column] << ref.text;
        }
    for (auto it = asked.cbegin(); it != asked.cend(); ++it) {
        const ImportColumn &column = m_import.columns[it.key()];
        QHash<QString, int> &ids = found[it.key()];
        // The third arg puts "%1" back for readIn's placeholders. Ordering by del then id, plus
        // the first-insert rule, picks the row with the lowest del and then the lowest id.
        // Example: "A1" with del 1, id 3 and "a1" with del 0, id 7 fold to the same key, and id 7
        // wins.
        readIn(m_db,
               QStringLiteral("select id, %1 from %2 where %1 in (%3) order by del, id")
                   .arg(column.keyColumn, column.table, QStringLiteral("%1")),
               it.value(), [&ids](QSqlQuery &q) {
                   const QString key = keyText(q.value(1));
                   if (!ids.contains(key))
                       ids.insert(key, q.value(0).toInt());
               });
    }
    for (const CellRef &ref : m_references) {
        const ImportColumn &column = m_import.columns[ref.column];
        // A key that is not in the hash gives 0, which is treated as not found.
        const int id = found[ref.column].value(keyText(ref.text));
        if (id == 0) {
            problem(m_plan.rows[ref.row].number, ref.column, ref.text,
                    QStringLiteral("找不到%1为“%2”的%3").arg(column.caption, ref.text, column.names));
            m_badRows.insert(ref.row);
            continue;
        }
        m_plan.rows[ref.row].values[m_fieldOfColumn[ref.column]] = id;
    }
}

void SheetCheck::resolveClasses()
{
    if (m_plan.classFields.isEmpty())
        return;
    // Only the first class-path column's table and condition are read.
    const ImportColumn &column = m_import.columns[m_columnOfField[m_plan.classFields.first()]];
    const QString condition = column.condition.isEmpty() ? QStringLiteral("1=1") : column.condition;
    QSqlQuery q =
        m_db.read(QStringLiteral("select id, parent_id, class_no, class_name from %1 where (%2) or class_no=?")
                      .arg(column.table, condition),
                  {kRootClassCode});
    while (q.next()) {
        const ClassNode node{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toString()};
        if (node.code == kRootClassCode) {
            // The first top-class row read sets the root id and name; any later ones are only
            // stored as nodes.
            if (m_rootClass == 0) {
                m_rootClass = node.id;
                m_rootName = keyText(q.value(3));
            }
            m_classNodes.insert(node.id, node);
            continue;
        }
        if (m_classNodes.contains(node.id))
            continue;
        m_classNodes.insert(node.id, node);
        const QString name = keyText(q.value(3));
        m_classesNamed[name] << node.id;
        // A key such as "12/fruit" finds a child by its parent id and folded name as the path is
        // walked.
        const QString child = QString::number(node.parentId) + QLatin1Char('/') + name;
        if (!m_childClass.contains(child))
            m_childClass.insert(child, node.id);
    }
    for (const CellRef &ref : m_classes) {
        const QVariant id = classOf(ref);
        if (id.isNull())
            m_badRows.insert(ref.row);
        else
            m_plan.rows[ref.row].values[m_fieldOfColumn[ref.column]] = id;
    }
}

// The class a cell names: an id, -(index + 1) of a planned class, or null after its problem.
QVariant SheetCheck::classOf(const CellRef &ref)
{
    // The path splits on "/", a full-width slash or a backslash.
    const int rowNumber = m_plan.rows[ref.row].number;
    static const QRegularExpression separators(QStringLiteral("[/／\\\\]"));
    QStringList names = ref.text.split(separators);
    for (QString &name : names)
        name = name.trimmed();
    // A doubled, leading or trailing separator, as in "A//B" or "A/", leaves an empty level.
    if (names.contains(QString())) {
        problem(rowNumber, ref.column, ref.text, QStringLiteral("分类路径中有空的一级，应写成“一级/二级”"));
        return {};
    }
    // A single name equal to the top class's name means the top class itself.
    if (names.size() == 1 && keyText(names.first()) == m_rootName)
        return m_rootClass;
    // A single name that is unique anywhere in the tree returns that class at any depth, and an
    // ambiguous one is a problem. A name that matches nothing falls through and is planned under
    // the top class.
    if (names.size() == 1) {
        const QList<int> named = m_classesNamed.value(keyText(names.first()));
        if (named.size() == 1)
            return named.first();
        if (named.size() > 1) {
            problem(rowNumber, ref.column, ref.text,
                    QStringLiteral("有 %1 个分类叫“%2”，请写出完整路径，例如“一级/二级”")
                        .arg(named.size())
                        .arg(names.first()));
            return {};
        }
    }
    const ColumnInfo *nameColumn = m_db.columns(m_import.columns[ref.column].table).find(QStringLiteral("class_name"));
    // The walk starts at the top class and follows existing children while it can. Once one level
    // has to be planned, every later level is planned too.
    int parentId = m_rootClass;
    int plannedParent = -1;
    QString parentCode = kRootClassCode;
    for (const QString &name : names) {
        const QString folded = keyText(name);
        if (plannedParent < 0) {
            if (const int id = m_childClass.value(QString::number(parentId) + QLatin1Char('/') + folded)) {
                parentId = id;
                parentCode = m_classNodes.value(id).code;
                continue;
            }
        }
        // This is checked only for levels that must be created; levels that already exist pass
        // unchecked.
        if (const QString refusal = TfrmDM::childClassRefusal(parentCode); !refusal.isEmpty()) {
            problem(rowNumber, ref.column, ref.text, refusal);
            return {};
        }
        if (nameColumn)
            if (const QString refusal = nameColumn->refusal(name, QStringLiteral("分类名称")); !refusal.isEmpty()) {
                problem(rowNumber, ref.column, ref.text, refusal);
                return {};
            }
        const QString parentKey =
            plannedParent < 0 ? QStringLiteral("#%1").arg(parentId) : QStringLiteral("@%1").arg(plannedParent);
        const QString key = parentKey + QLatin1Char('/') + folded;
        int index = m_plannedClasses.value(key, -1);
        if (index < 0) {
            index = int(m_plan.newClasses.size());
            m_plan.newClasses.append(
                {name, plannedParent < 0 ? parentId : 0, plannedParent, plannedParent < 0 ? parentCode : QString()});
            m_plannedClasses.insert(key, index);
        }
        plannedParent = index;
        // Only its length matters until the class is written and gets its code.
        parentCode += QStringLiteral("000");
    }
    // A planned class comes back as a negative number, so planned index 0 becomes -1.
    return plannedParent < 0 ? QVariant(parentId) : QVariant(-(plannedParent + 1));
}

void SheetCheck::resolveUnits()
{
    if (m_units.isEmpty())
        return;
    QSet<QString> known;
    // Every unit counts, stopped and deleted ones too: the goods dialog offers them all.
    QSqlQuery q = m_db.read(QStringLiteral("select unit_name from tb_unit"));
    while (q.next())
        known.insert(keyText(q.value(0)));
    for (const CellRef &ref : m_units)
        if (!known.contains(keyText(ref.text))) {
            known.insert(keyText(ref.text));
            m_plan.newUnits << ref.text;
        }
}

void SheetCheck::checkKeys()
{
    QList<int> keyIndexes;
    for (const QString &field : m_import.keyFields)
        keyIndexes << int(m_plan.fields.indexOf(field));
    // Duplicates are checked only when every key field is imported.
    if (keyIndexes.isEmpty() || keyIndexes.contains(-1))
        return;
    QHash<QString, int> firstRow;
    for (int r = 0; r < m_plan.rows.size(); ++r) {
        if (m_badRows.contains(r))
            continue;
        ImportPlan::Row &row = m_plan.rows[r];
        QStringList parts;
        for (int k : keyIndexes)
            parts << keyText(row.values[k]);
        // Rows whose key is empty in every part are never compared with each other.
        if (std::all_of(parts.cbegin(), parts.cend(), [](const QString &p) { return p.isEmpty(); }))
            continue;
        // The parts are joined with the 0x1F control character, so ("ab","c") and ("a","bc") stay
        // different keys.
        const QString joined = parts.join(QChar(0x1F));
        if (const int first = firstRow.value(joined, -1); first >= 0) {
            // A duplicate is reported on the last key field's column.
            const int column = m_columnOfField[keyIndexes.last()];
            problem(row.number, column, sheetCell(r, column),
                    QStringLiteral("与第 %1 行重复").arg(m_plan.rows[first].number));
            m_badRows.insert(r);
            continue;
        }
        firstRow.insert(joined, r);
    }
}

void SheetCheck::matchExisting()
{
    QList<int> keyIndexes;
    for (const QString &field : m_import.keyFields)
        keyIndexes << int(m_plan.fields.indexOf(field));
    const bool matchable = !keyIndexes.isEmpty() && !keyIndexes.contains(-1);
    // The table's rows with the sheet's keys, by the whole key; read by the first key field's index.
    QHash<QString, QList<QPair<int, QVariantList>>> existing;
    if (matchable) {
        QVariantList firstKeys;
        QSet<QString> seen;
        for (int r = 0; r < m_plan.rows.size(); ++r) {
            // Only the first key field's values go into the query, rows already marked bad
            // included. The whole key is matched in memory afterwards.
            const QVariant v = m_plan.rows[r].values[keyIndexes.first()];
            if (!isEmptyCell(v) && !seen.contains(keyText(v))) {
                seen.insert(keyText(v));
                firstKeys << v;
            }
        }
        const QString condition =
            m_import.existingCondition.isEmpty() ? QString() : m_import.existingCondition + QStringLiteral(" and ");
        readIn(m_db,
               QStringLiteral("select id, %1 from %2 where %3%4 in (%5)")
                   .arg(m_plan.fields.join(QLatin1Char(',')), m_plan.table, condition, m_import.keyFields.first(),
                        QStringLiteral("%1")),
               firstKeys, [&](QSqlQuery &q) {
                   QVariantList values;
                   for (int f = 0; f < m_plan.fields.size(); ++f)
                       values << q.value(f + 1);
                   QStringList parts;
                   for (int k : keyIndexes)
                       parts << keyText(values[k]);
                   existing[parts.join(QChar(0x1F))].append({q.value(0).toInt(), values});
               });
    }
    QList<int> flagFields;
    for (int f = 0; f < m_plan.fields.size(); ++f)
        if (m_columnOfField[f] >= 0 && m_import.columns[m_columnOfField[f]].kind == ImportKind::Flag)
            flagFields << f;
    for (int r = 0; r < m_plan.rows.size(); ++r) {
        ImportPlan::Row &row = m_plan.rows[r];
        QList<QPair<int, QVariantList>> matches;
        if (matchable) {
            QStringList parts;
            for (int k : keyIndexes)
                parts << keyText(row.values[k]);
            matches = existing.value(parts.join(QChar(0x1F)));
        }
        // Required values are checked only for rows that will be new. The check runs before the
        // bad-row skip, so a bad row still lists all of its problems.
        if (matches.isEmpty())
            checkRequiredValues(r);
        if (m_badRows.contains(r))
            continue;
        // More than one existing row with the same key leaves no way to tell which one to update.
        if (matches.size() > 1) {
            const int column = m_columnOfField[keyIndexes.first()];
            problem(row.number, column, sheetCell(r, column),
                    QStringLiteral("已有 %1 条记录与它相同，无法确定要修改哪一条").arg(matches.size()));
            m_badRows.insert(r);
            continue;
        }
        if (matches.isEmpty()) {
            // A new row starts as the screen starts one: at the top class, not stopped.
            for (int f : m_plan.classFields)
                if (row.values[f].isNull())
                    row.values[f] = m_rootClass;
            for (int f : flagFields)
                if (row.values[f].isNull())
                    row.values[f] = false;
        } else {
            row.id = matches.first().first;
            row.current = matches.first().second;
            // An empty cell leaves the row's value as it is, and the number keeps its spelling.
            for (int f = 0; f < m_plan.fields.size(); ++f)
                if (isEmptyCell(row.values[f]) || keyIndexes.contains(f))
                    row.values[f] = row.current[f];
        }
        // The complete callback runs after the defaults and the merged values are in place, and it
        // can fill the completed fields.
        if (m_import.complete)
            m_import.complete(m_plan.fields, row.values);
        if (matches.isEmpty())
            continue;
        bool same = true;
        // The comparison covers every field after completion, so a change made by complete alone
        // still marks the row Changed.
        for (int f = 0; f < m_plan.fields.size() && same; ++f)
            same = sameValue(row.values[f], row.current[f]);
        row.state = same ? ImportPlan::State::Unchanged : ImportPlan::State::Changed;
    }
}

void SheetCheck::checkRequiredValues(int planRow)
{
    // The sheet cell is checked, not the merged value. A required column missing from the sheet
    // was already reported once by checkRequiredColumns.
    for (int i = 0; i < m_import.columns.size(); ++i)
        if (m_fieldOfColumn[i] >= 0 && m_required.contains(m_import.columns[i].field) &&
            isEmptyCell(sheetCell(planRow, i))) {
            problem(m_plan.rows[planRow].number, i, {}, QStringLiteral("不能为空"));
            m_badRows.insert(planRow);
        }
}

ImportPlan SheetCheck::run()
{
    planFields();
    checkRequiredColumns();
    // With an empty sheet captionRow is -1, so the loop starts at row 0 and finds no rows to read.
    for (int r = m_match.captionRow + 1; r < m_sheet.rows.size(); ++r)
        readRow(m_sheet.rows[r]);
    resolveReferences();
    resolveClasses();
    resolveUnits();
    checkKeys();
    matchExisting();
    // The stable sort keeps one row's problems in the order they were found, with the whole-sheet
    // problems (row 0) first.
    std::stable_sort(m_plan.problems.begin(), m_plan.problems.end(),
                     [](const ImportProblem &a, const ImportProblem &b) { return a.row < b.row; });
    return std::move(m_plan);
}

} // namespace

int ImportPlan::count(State state) const
{
    return int(std::count_if(rows.cbegin(), rows.cend(), [state](const Row &row) { return row.state == state; }));
}

ImportPlan checkSheet(DbConnection &db, const ListDefinition &list, const Sheet &sheet, const ColumnMatch &match)
{
    // SheetCheck only holds references to its arguments; they stay valid because run() finishes
    // within this call.
    return SheetCheck(db, list, sheet, match).run();
}
