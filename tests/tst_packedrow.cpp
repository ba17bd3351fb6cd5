// The packed values of a dataset row: every value comes back exactly as it
// went in (type, null-ness, time zone, characters), also after cells were
// replaced many times, and copies stay apart once one of them changes.
#include "data/PackedRow.h"

#include <QDateTime>
#include <QTimeZone>
#include <QtTest>

namespace {

// The same value in every respect a dataset's callers can see.
bool identical(const QVariant &a, const QVariant &b)
{
    // Type and null-ness come first, so int 1 and qlonglong 1, which QVariant's == may treat as
    // equal, count as different here.
    if (a.metaType() != b.metaType() || a.isNull() != b.isNull())
        return false;
    // QDateTime's == compares instants only. 08:00 at +8 hours equals 00:00 UTC, so the spec and
    // offset are checked separately.
    if (a.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime() && a.toDateTime().timeSpec() == b.toDateTime().timeSpec() &&
               a.toDateTime().offsetFromUtc() == b.toDateTime().offsetFromUtc() &&
               a.toDateTime().isValid() == b.toDateTime().isValid();
    // A null and an empty QString compare equal, so null-ness is checked as well.
    if (a.typeId() == QMetaType::QString)
        return a.toString() == b.toString() && a.toString().isNull() == b.toString().isNull();
    if (a.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray() && a.toByteArray().isNull() == b.toByteArray().isNull();
    if (a.typeId() == QMetaType::Double)
        return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0; // -0.0 and NaN too
    return a == b;
}

// Type name and text of a value, used in failure messages.
QString describe(const QVariant &v)
{
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(v.typeName()), v.toString());
}

} // namespace

class TestPackedRow : public QObject
{
    Q_OBJECT

    static void values()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("invalid") << QVariant();
        QTest::newRow("typed null text") << QVariant(QMetaType::fromType<QString>());
        QTest::newRow("typed null number") << QVariant(QMetaType::fromType<double>());
        QTest::newRow("true") << QVariant(true);
        QTest::newRow("false") << QVariant(false);
        QTest::newRow("int min") << QVariant(std::numeric_limits<int>::min());
        QTest::newRow("int max") << QVariant(std::numeric_limits<int>::max());
        // 2^53 + 1 in magnitude, which a double cannot hold, so any trip through double would
        // change it.
        QTest::newRow("long long") << QVariant(qlonglong(-9007199254740993LL));
        QTest::newRow("double") << QVariant(1234.5678);
        QTest::newRow("negative zero") << QVariant(-0.0);
        QTest::newRow("nan") << QVariant(std::numeric_limits<double>::quiet_NaN());
        QTest::newRow("date") << QVariant(QDate(2026, 2, 28));
        QTest::newRow("ancient date") << QVariant(QDate(-4000, 1, 1));
        QTest::newRow("invalid date") << QVariant(QDate());
        QTest::newRow("local time") << QVariant(QDateTime(QDate(2026, 3, 29), QTime(2, 30, 15, 123)));
        QTest::newRow("utc") << QVariant(QDateTime(QDate(2026, 3, 29), QTime(23, 59, 59, 999), Qt::UTC));
        QTest::newRow("offset") << QVariant(QDateTime(QDate(2026, 1, 1), QTime(8, 0), Qt::OffsetFromUTC, 8 * 3600));
        QTest::newRow("zone") << QVariant(QDateTime(QDate(2026, 7, 1), QTime(8, 0), QTimeZone("Asia/Shanghai")));
        QTest::newRow("invalid date time") << QVariant(QDateTime());
        QTest::newRow("time") << QVariant(QTime(23, 59, 59, 999));
        QTest::newRow("empty text") << QVariant(QStringLiteral(""));
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("latin-1 text") << QVariant(QStringLiteral("Café O'Neil \\ 100%"));
        QTest::newRow("chinese text") << QVariant(QStringLiteral("北京仓 货品收发明细表"));
        QTest::newRow("outside the basic plane") << QVariant(QStringLiteral("𠀀😀 a"));
        // The explicit length keeps both zero bytes; without it the array would end at the first
        // zero.
        QTest::newRow("bytes with zeros") << QVariant(QByteArray("a\0b\0", 4));
        // Empty but not null, unlike the next row.
        QTest::newRow("empty bytes") << QVariant(QByteArray(""));
        QTest::newRow("null bytes") << QVariant(QByteArray());
        QTest::newRow("string list") << QVariant(QStringList{QStringLiteral("一"), QStringLiteral("two")});
    }

private slots:
    void valuesComeBackAsTheyWentIn_data() { values(); }
    void valuesComeBackAsTheyWentIn()
    {
        QFETCH(QVariant, value);
        // Between other cells, so that offsets and alignment matter.
        const PackedRow row({QStringLiteral("é"), value, QStringLiteral("仓"), 7});
        QCOMPARE(row.size(), 4);
        QVERIFY2(identical(row.at(1), value), qPrintable(describe(row.at(1))));
        // The row's own null test must agree with the value's.
        QCOMPARE(row.isNull(1), value.isNull());
        QCOMPARE(row.at(0).toString(), QStringLiteral("é"));
        QCOMPARE(row.at(2).toString(), QStringLiteral("仓"));
        QCOMPARE(row.at(3), QVariant(7));
    }

    void replacedCellsKeepTheirNeighbours_data() { values(); }
    void replacedCellsKeepTheirNeighbours()
    {
        QFETCH(QVariant, value);
        QVariantList expected{QStringLiteral("货品"), 1, QVariant(), QStringLiteral("abc")};
        // expected mirrors every set() so that each round can check all four cells.
        PackedRow row(expected);
        // Texts of every length and kind in every cell, many times over: the
        // block grows and is written afresh, and no cell changes but the one set.
        for (int round = 0; round < 200; ++round) {
            const int cell = round % 4;
            // One round in three stores Chinese text repeated 0 to 6 times, one in three a run of
            // round x's (0 to 199 characters), and the rest the row's value. The cells' sizes keep
            // changing.
            const QVariant v = round % 3 == 0   ? QVariant(QStringLiteral("文本%1").arg(round).repeated(round % 7))
                               : round % 3 == 1 ? QVariant(QString(round, QLatin1Char('x')))
                                                : value;
            row.set(cell, v);
            expected[cell] = v;
            for (int c = 0; c < 4; ++c)
                QVERIFY2(identical(row.at(c), expected[c]),
                         qPrintable(QStringLiteral("round %1 cell %2: %3").arg(round).arg(c).arg(describe(row.at(c)))));
        }
        if (!(value.typeId() == QMetaType::Double && qIsNaN(value.toDouble()))) // NaN equals nothing
            QCOMPARE(row, PackedRow(expected));
    }

    void copiesStayApartOnceOneChanges()
    {
        const PackedRow original({1, QStringLiteral("北京仓"), 2.5});
        // A copy compares equal to its source before any change.
        PackedRow edited = original;
        QCOMPARE(edited, original);
        edited.set(1, QStringLiteral("上海仓"));
        edited.set(2, QVariant());
        // Changing the copy must leave the original's cells untouched.
        QCOMPARE(original.at(1).toString(), QStringLiteral("北京仓"));
        QCOMPARE(original.at(2), QVariant(2.5));
        QVERIFY(edited != original);
        edited.set(1, QStringLiteral("北京仓"));
        edited.set(2, 2.5);
        QCOMPARE(edited, original); // equal values, whatever their blocks hold
    }

    // Unlike identical(), row equality compares values: 1 and qlonglong(1) are equal, while a null
    // differs from 0 and rows of different sizes differ.
    void equalityComparesValues_data()
    {
        QTest::addColumn<QVariantList>("a");
        QTest::addColumn<QVariantList>("b");
        QTest::addColumn<bool>("equal");
        QTest::newRow("same") << QVariantList{1, QStringLiteral("x")} << QVariantList{1, QStringLiteral("x")} << true;
        QTest::newRow("number kinds") << QVariantList{1} << QVariantList{qlonglong(1)} << true;
        QTest::newRow("other text") << QVariantList{QStringLiteral("x")} << QVariantList{QStringLiteral("y")} << false;
        QTest::newRow("null and value") << QVariantList{QVariant()} << QVariantList{0} << false;
        QTest::newRow("sizes") << QVariantList{1} << QVariantList{1, 2} << false;
    }
    void equalityComparesValues()
    {
        QFETCH(QVariantList, a);
        QFETCH(QVariantList, b);
        QFETCH(bool, equal);
        QCOMPARE(PackedRow(a) == PackedRow(b), equal);
        // Unpacking to a list must give the same verdict as comparing rows.
        QCOMPARE(PackedRow(a).toList() == b, equal);
    }

    void cellsOutsideTheRowAreNull()
    {
        PackedRow row({1});
        // A cell past the end reads as null, and a negative index as an invalid QVariant.
        QVERIFY(row.isNull(1));
        QVERIFY(!row.at(-1).isValid());
        // Index 5 is outside a one-cell row; the row neither grows nor changes.
        row.set(5, 3); // nothing to change
        QCOMPARE(row.toList(), QVariantList{1});
        QCOMPARE(PackedRow().size(), 0);
    }
};

// No widgets are needed, so the test runs without a GUI application.
QTEST_GUILESS_MAIN(TestPackedRow)
#include "tst_packedrow.moc"
