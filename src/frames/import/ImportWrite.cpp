// Writing a checked sheet: a few multi-row statements with bound values, in one transaction.
#include "ImportPlan.h"

#include "data/DbError.h"
#include "data/UnitConverionPy.h"
#include "data/udm.h"
#include "frames/ListDefinition.h"

#include <QDateTime>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>

namespace {

// Rows per INSERT: some thousands of bound values, far below the server's limits.
constexpr int kRowsPerStatement = 500;
// New class codes are the parent's code plus a zero-padded three-digit sequence from 001 to 999;
// for example, under parent "002" a new code is "002001" to "002999".
constexpr int kSequenceDigits = 3;
constexpr int kMaxSequence = 999;

// Inserts rows of values under `columns`, a statement per chunk; `suffix` follows each VALUES list.
void insertRows(DbConnection &db, const QString &table, const QStringList &columns, const QList<QVariantList> &rows,
                const QString &suffix = {})
{
    // One "(?,…)" group per row: three columns give "(?,?,?)", and a chunk of two rows writes
    // "values (?,?,?),(?,?,?)".
    const QString oneRow =
        QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    // 1200 rows become statements of 500, 500 and 200 rows; an empty list runs no statement.
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement) {
        const qsizetype count = std::min<qsizetype>(kRowsPerStatement, rows.size() - from);
        QVariantList binds;
        binds.reserve(count * columns.size());
        // Binds are flattened row by row in placeholder order, so each row must hold exactly
        // columns.size() values.
        for (qsizetype r = from; r < from + count; ++r)
            binds << rows[r];
        db.exec(
            QStringLiteral("insert into %1 (%2) values %3%4")
                .arg(table, columns.join(QLatin1Char(',')), QStringList(count, oneRow).join(QLatin1Char(',')), suffix),
            DbConnection::Kind::Write, binds);
    }
}

class PlanWriter
{
public:
    PlanWriter(TfrmDM &dm, const ListDefinition &list, const ImportPlan &plan)
        : m_dm(dm), m_db(dm.FDConnection1), m_list(list), m_plan(plan)
    {}

    ImportResult write(bool update, const QString &fileName);

private:
    void writeClasses();
    void writeUnits();
    QVariantList finalValues(const ImportPlan::Row &row) const;
    QStringList writtenColumns() const;
    QString pinyinField() const;

    TfrmDM &m_dm;
    DbConnection &m_db;
    const ListDefinition &m_list;
    const ImportPlan &m_plan;
    QList<int> m_plannedIds; // the ids the planned classes got
};

void PlanWriter::writeClasses()
{
    if (m_plan.newClasses.isEmpty())
        return;
    // Codes are taken from every class, stopped and deleted ones too: a code names one class.
    QSet<QString> used;
    // `used` also receives every code given out below, so two new siblings never get the same
    // sequence.
    QSqlQuery q = m_db.read(QStringLiteral("select class_no from %1").arg(m_plan.classTable));
    while (q.next())
        used.insert(q.value(0).toString());
    const QDateTime now = QDateTime::currentDateTime();
    QList<QString> codes(m_plan.newClasses.size());
    m_plannedIds = QList<int>(m_plan.newClasses.size(), 0);
    // A planned class comes after its planned parent: one pass per level.
    for (bool pending = true; pending;) {
        pending = false;
        QList<int> level;
        QList<QVariantList> rows;
        for (int i = 0; i < m_plan.newClasses.size(); ++i) {
            const PlannedClass &c = m_plan.newClasses[i];
            // Skips classes already placed in an earlier pass.
            if (m_plannedIds[i] != 0 || !codes[i].isEmpty())
                continue;
            // A class whose planned parent has no id yet waits for a later pass, and `pending`
            // keeps the loop going.
            if (c.parentIndex >= 0 && m_plannedIds[c.parentIndex] == 0) {
                pending = true;
                continue;
            }
            const QString parentCode = c.parentIndex >= 0 ? codes[c.parentIndex] : c.parentCode;
            const int parentId = c.parentIndex >= 0 ? m_plannedIds[c.parentIndex] : c.parentId;
            // A refused parent code throws, which abandons the whole import before commit.
            if (const QString refusal = TfrmDM::childClassRefusal(parentCode); !refusal.isEmpty())
                throw DbError(refusal, QStringLiteral("import"));
            // Takes the lowest free sequence and reuses gaps. If "002001" and "002003" exist, the
            // next code is "002002".
            for (int sequence = 1; sequence <= kMaxSequence && codes[i].isEmpty(); ++sequence) {
                const QString code =
                    parentCode + QStringLiteral("%1").arg(sequence, kSequenceDigits, 10, QLatin1Char('0'));
                if (!used.contains(code))
                    codes[i] = code;
            }
            if (codes[i].isEmpty())
                throw DbError(
                    QStringLiteral("分类“%1”下已有 %2 个下级分类，不能再增加!").arg(parentCode).arg(kMaxSequence),
                    QStringLiteral("import"));
            used.insert(codes[i]);
            level << i;
            rows << QVariantList{now, codes[i], c.name, parentId};
        }
        // A pass that places no class ends the loop.
        if (level.isEmpty())
            break;
        insertRows(m_db, m_plan.classTable,
                   {QStringLiteral("create_date"), QStringLiteral("class_no"), QStringLiteral("class_name"),
                    QStringLiteral("parent_id")},
                   rows);
        QVariantList levelCodes;
        for (int i : level)
            levelCodes << codes[i];
        // Reads the new ids back by code, which `used` kept unique, and stores them by planned
        // index so the next pass can use them as parent ids.
        QSqlQuery ids = m_db.read(QStringLiteral("select id, class_no from %1 where class_no in (%2)")
                                      .arg(m_plan.classTable, QStringList(level.size(), QStringLiteral("?")).join(',')),
                                  levelCodes);
        while (ids.next())
            m_plannedIds[int(codes.indexOf(ids.value(1).toString()))] = ids.value(0).toInt();
    }
}

void PlanWriter::writeUnits()
{
    const QDateTime now = QDateTime::currentDateTime();
    QList<QVariantList> rows;
    // With no new units, insertRows runs no statement.
    for (const QString &unit : m_plan.newUnits)
        rows << QVariantList{now, unit, getPinyinCode(unit)};
    insertRows(m_db, QStringLiteral("tb_unit"),
               {QStringLiteral("create_date"), QStringLiteral("unit_name"), QStringLiteral("pym")}, rows);
}

QString PlanWriter::pinyinField() const
{
    // The import definition's pinyinOf takes precedence over the list's when set.
    return m_list.import.pinyinOf.isEmpty() ? m_list.pinyinOf : m_list.import.pinyinOf;
}

QStringList PlanWriter::writtenColumns() const
{
    QStringList columns = m_plan.fields;
    // "pym" is added only when the pinyin source is among the written fields. finalValues appends
    // a value under the same condition, so columns and values stay aligned.
    if (!pinyinField().isEmpty() && m_plan.fields.contains(pinyinField()))
        columns << QStringLiteral("pym");
    return columns;
}

// The values as written: planned classes by their new ids, the pinyin code as the screen computes it.
QVariantList PlanWriter::finalValues(const ImportPlan::Row &row) const
{
    // Planned classes are stored as -(index + 1): -1 means newClasses[0] and -3 means
    // newClasses[2]. They are replaced by the ids writeClasses read back.
    QVariantList values = row.values;
    for (int f : m_plan.classFields)
        if (const int id = values[f].toInt(); id < 0)
            values[f] = m_plannedIds.value(-id - 1);
    if (!pinyinField().isEmpty())
        if (const int name = int(m_plan.fields.indexOf(pinyinField())); name >= 0)
            values << getPinyinCode(values[name].toString());
    return values;
}

ImportResult PlanWriter::write(bool update, const QString &fileName)
{
    ImportResult result;
    // Every statement up to commit() runs inside the guard; an exception from any step leaves
    // before commit().
    TransactionGuard transaction(m_db);
    // Classes go first because finalValues needs their new ids for the rows below.
    writeClasses();
    writeUnits();
    const QStringList columns = writtenColumns();
    const QDateTime now = QDateTime::currentDateTime();
    QList<QVariantList> added;
    QList<QVariantList> changed;
    for (const ImportPlan::Row &row : m_plan.rows) {
        if (row.state == ImportPlan::State::New)
            added << (finalValues(row) << now);
        else if (update && row.state == ImportPlan::State::Changed)
            changed << (QVariantList{row.id} << finalValues(row));
    }
    insertRows(m_db, m_plan.table, QStringList(columns) << QStringLiteral("create_date"), added);
    // Changed rows by their ids: the insert meets each id and updates that row instead.
    QStringList assignments;
    for (const QString &column : columns)
        assignments << QStringLiteral("%1=values(%1)").arg(column);
    // create_date is not among the assignments, so an updated row keeps its original creation
    // date.
    insertRows(m_db, m_plan.table, QStringList{QStringLiteral("id")} << columns, changed,
               QStringLiteral(" on duplicate key update ") + assignments.join(QLatin1Char(',')));
    result.added = int(added.size());
    result.changed = int(changed.size());
    // Class and unit counts come from the plan, since every planned one is inserted.
    result.classes = int(m_plan.newClasses.size());
    result.units = int(m_plan.newUnits.size());
    // The log row names the file without its directory.
    m_dm.writeLog(m_list.caption, QStringLiteral("导入 %1：新增 %2 条，更新 %3 条")
                                      .arg(QFileInfo(fileName).fileName())
                                      .arg(result.added)
                                      .arg(result.changed));
    transaction.commit();
    return result;
}

} // namespace

ImportResult writePlan(TfrmDM &dm, const ListDefinition &list, const ImportPlan &plan, bool update,
                       const QString &fileName)
{
    return PlanWriter(dm, list, plan).write(update, fileName);
}
