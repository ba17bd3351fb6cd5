// Every text box and grid cell that writes a column, on every screen, given
// what people type or paste: quotes, a backslash, wildcards, an injection
// attempt, characters of four bytes, an over-long text, nothing, letters in a
// number. Each input is either saved and read back unchanged, or refused with
// a Chinese message naming the field; never a raw server error, never a silent
// cut, never a crash. The screens are a table; their fields are found on the
// screens themselves, so a field added later is walked too.
#include "BillFixture.h"
#include "admin/uListRole.h"
#include "admin/uListUser.h"
#include "bills/uBillKinds.h"
#include "bills/uBill_KCPD.h"
#include "data/DbError.h"
#include "frames/FieldBinding.h"
#include "frames/FieldLimits.h"
#include "frames/GridView.h"
#include "frames/PropertyGrid.h"
#include "frames/uEditCustomerClass.h"
#include "masterdata/uCompany.h"
#include "masterdata/uEditCustomer.h"
#include "masterdata/uEditGoods.h"
#include "masterdata/uListCustomer.h"
#include "masterdata/uListDepart.h"
#include "masterdata/uListEmployee.h"
#include "masterdata/uListPosition.h"
#include "masterdata/uListStore.h"
#include "masterdata/uListStoreBegin.h"
#include "masterdata/uListUnit.h"

#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTableView>
#include <QtTest>

namespace {

struct Input {
    QString name;
    QString text; // empty: the field is cleared
};

const QList<Input> &inputs()
{
    static const QList<Input> all = {
        {QStringLiteral("quote"), QStringLiteral("'")},
        {QStringLiteral("backslash"), QStringLiteral("\\")},
        {QStringLiteral("percent"), QStringLiteral("%")},
        {QStringLiteral("underscore"), QStringLiteral("_")},
        {QStringLiteral("injection"), QStringLiteral("' or '1'='1")},
        {QStringLiteral("four-byte character"), QString::fromUcs4(U"𠀀")},
        {QStringLiteral("emoji"), QString::fromUcs4(U"😀")},
        {QStringLiteral("300 characters"), QString(300, QChar(0x957F))},
        {QStringLiteral("nothing"), QString()},
        {QStringLiteral("letters"), QStringLiteral("abc")},
    };
    return all;
}

// One editable field of an open screen.
struct Field {
    QString name;
    QString caption;
    Dataset *ds = nullptr;
    GridView *grid = nullptr;  // a cell of the grid's current row
    QWidget *editor = nullptr; // otherwise a text box of its own
    QString table() const { return ds->updateTable(); }
};

// A screen with a new row (or bill) that is ready to save but for the field under test.
struct Walked {
    std::unique_ptr<QWidget> window;
    Dataset *form = nullptr; // the dataset of the property grid and the bound text boxes
    std::function<void()> save;
};

using Opener = std::function<Walked(TestFixture &, const BillData &, int serial)>;

template <class Window, class Base>
Walked walked(std::unique_ptr<Window> window, Dataset &form, void (Base::*save)())
{
    Walked w;
    w.form = &form;
    w.save = [p = window.get(), save] { (p->*save)(); };
    w.window = std::move(window);
    return w;
}

void setValues(Dataset &ds, const QVariantMap &values)
{
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.setValue(it.key(), it.value());
}

template <class Screen>
Walked listScreen(const QVariantMap &values)
{
    auto s = std::make_unique<Screen>();
    s->show();
    s->btnNewClick();
    setValues(s->FDQuery1, values);
    Dataset &form = s->FDQuery1;
    return walked(std::move(s), form, &Screen::btnSaveClick);
}

template <class Dialog>
Walked recordDialog(const QVariantMap &values)
{
    auto d = std::make_unique<Dialog>();
    d->openData();
    d->FDQuery1.append();
    setValues(d->FDQuery1, values);
    d->show();
    Dataset &form = d->FDQuery1;
    return walked(std::move(d), form, &Dialog::btnsaveClick);
}

// A new bill of the kind in the first store with one scanned line, so that header and line fields are walked.
template <class Bill>
Walked billScreen(TestFixture &fx, const BillData &, int)
{
    auto bill = openBill<Bill>();
    newBillInStore(fx, *bill, QStringLiteral("一号库"));
    scan(*bill, QStringLiteral("6901"));
    Dataset &form = bill->header();
    return walked(std::move(bill), form, &Bill::btnSaveClick);
}

QString serialText(const char *prefix, int serial) { return QString::fromUtf8(prefix) + QString::number(serial); }

// The screens walked. A screen added later is one more row.
const QList<QPair<QString, Opener>> &screens()
{
    static const QList<QPair<QString, Opener>> all = {
        {QStringLiteral("仓库"),
         [](TestFixture &, const BillData &, int n) {
             return listScreen<TfrmListStore>({{QStringLiteral("store_no"), serialText("S", n)},
                                               {QStringLiteral("store_name"), serialText("仓", n)}});
         }},
        {QStringLiteral("计量单位"),
         [](TestFixture &, const BillData &, int n) {
             return listScreen<TfrmListUnit>({{QStringLiteral("unit_name"), serialText("件", n)}});
         }},
        {QStringLiteral("部门"),
         [](TestFixture &, const BillData &, int n) {
             return listScreen<TfrmListDepart>({{QStringLiteral("depart_no"), serialText("D", n)},
                                                {QStringLiteral("depart_name"), serialText("部", n)}});
         }},
        {QStringLiteral("职员"),
         [](TestFixture &, const BillData &d, int n) {
             return listScreen<TfrmListEmployee>({{QStringLiteral("depart_id"), d.sales},
                                                  {QStringLiteral("emp_no"), serialText("E", n)},
                                                  {QStringLiteral("emp_name"), serialText("员", n)}});
         }},
        {QStringLiteral("货位"),
         [](TestFixture &, const BillData &d, int n) {
             return listScreen<TfrmListPosition>({{QStringLiteral("store_id"), d.storeA},
                                                  {QStringLiteral("position_no"), serialText("P", n)},
                                                  {QStringLiteral("position_name"), serialText("位", n)}});
         }},
        {QStringLiteral("往来单位"),
         [](TestFixture &, const BillData &, int n) {
             return listScreen<TfrmListCustomer>({{QStringLiteral("customer_no"), serialText("C", n)},
                                                  {QStringLiteral("customer_name"), serialText("客", n)}});
         }},
        {QStringLiteral("期初库存"),
         [](TestFixture &fx, const BillData &, int n) {
             // A goods of its own for every row: a goods has one opening row per store.
             fx.db().exec(QStringLiteral("insert into tb_goods (class_id, goods_no, goods_name, del, is_stop) "
                                         "values (1, ?, '期初', 0, 0)"),
                          DbConnection::Kind::Write, {serialText("W", n)});
             auto w = listScreen<TfrmListStoreBegin>({});
             auto *s = static_cast<TfrmListStoreBegin *>(w.window.get());
             s->storeNoValidate(QStringLiteral("A1"));
             s->goodsNoValidate(serialText("W", n));
             return w;
         }},
        {QStringLiteral("角色"),
         [](TestFixture &, const BillData &, int n) {
             return listScreen<TfrmListRole>(
                 {{QStringLiteral("role_no"), serialText("R", n)}, {QStringLiteral("role_name"), serialText("角", n)}});
         }},
        {QStringLiteral("用户"),
         [](TestFixture &fx, const BillData &, int) {
             return listScreen<TfrmListUser>(
                 {{QStringLiteral("role_id"), fx.scalar(QStringLiteral("select min(id) from tb_role"))},
                  {QStringLiteral("emp_id"), fx.scalar(QStringLiteral("select min(id) from tb_employee"))},
                  {QStringLiteral("emp_name"), QStringLiteral("张三")}});
         }},
        {QStringLiteral("货品资料"),
         [](TestFixture &, const BillData &, int n) {
             return recordDialog<TfrmEditGoods>({{QStringLiteral("goods_no"), serialText("N", n)},
                                                 {QStringLiteral("goods_name"), serialText("货", n)}});
         }},
        {QStringLiteral("往来单位资料"),
         [](TestFixture &, const BillData &, int n) {
             return recordDialog<TfrmEditCustomer>({{QStringLiteral("customer_no"), serialText("K", n)},
                                                    {QStringLiteral("customer_name"), serialText("户", n)}});
         }},
        {QStringLiteral("公司信息"),
         [](TestFixture &, const BillData &, int) {
             auto d = std::make_unique<TfrmCompany>();
             d->show();
             Dataset &form = d->FDQuery1;
             return walked(std::move(d), form, &TfrmCompany::btnsaveClick);
         }},
        {QStringLiteral("采购入库"), billScreen<TfrmBill_CGYK>},
        {QStringLiteral("库存盘点"), billScreen<TfrmBill_KCPD>},
    };
    return all;
}

bool writes(Dataset *ds, const QString &field)
{
    try {
        return ds && ds->hasField(field) && ds->columnInfo(field);
    } catch (const DbError &) {
        return false;
    }
}

// The fields of an open screen that a person can type into and that are saved.
QList<Field> fieldsOf(const Walked &w)
{
    QList<Field> fields;
    for (GridView *grid : w.window->findChildren<GridView *>()) {
        if (!grid->isEditable() || !grid->isVisible())
            continue;
        for (const GridColumn &c : grid->columns())
            // A password column writes no column: the server keeps a hash of it.
            if ((c.kind == EditorKind::Text || c.kind == EditorKind::Number || c.kind == EditorKind::Masked) &&
                !c.readOnly && (writes(grid->dataset(), c.field) || c.kind == EditorKind::Masked))
                fields << Field{c.field, c.caption, grid->dataset(), grid, nullptr};
    }
    for (PropertyGrid *props : w.window->findChildren<PropertyGrid *>())
        for (const QString &f : props->fields()) {
            QWidget *editor = props->editor(f);
            auto *edit = qobject_cast<QLineEdit *>(editor);
            if (auto *combo = qobject_cast<QComboBox *>(editor))
                edit = combo->lineEdit();
            if (edit && !edit->isReadOnly() && writes(w.form, f))
                fields << Field{f, props->captionOf(f), w.form, nullptr, edit};
        }
    for (QLineEdit *edit : w.window->findChildren<QLineEdit *>()) {
        const QString f = edit->property(FieldBinding::kFieldProperty).toString();
        if (!f.isEmpty() && edit->isEnabled() && !edit->isReadOnly() && writes(w.form, f))
            fields << Field{f, w.form->fieldCaption(f), w.form, nullptr, edit};
    }
    return fields;
}

// The text box that edits the field now: a grid cell's editor is opened as a keystroke would.
QLineEdit *openEditor(const Field &f)
{
    if (!f.grid)
        return qobject_cast<QLineEdit *>(f.editor);
    QTableView *table = f.grid->table();
    const QModelIndex cell = table->model()->index(table->currentIndex().row(), f.grid->columnOf(f.name));
    table->setFocus();
    table->setCurrentIndex(cell);
    table->edit(cell);
    if (auto *spin = table->viewport()->findChild<QDoubleSpinBox *>())
        return spin->findChild<QLineEdit *>();
    return table->viewport()->findChild<QLineEdit *>();
}

// Pastes the input over what the box holds (or clears it), as the person would.
void enter(QLineEdit *edit, const QString &text)
{
    edit->setFocus();
    edit->selectAll();
    if (text.isEmpty()) {
        QTest::keyClick(edit, Qt::Key_Delete);
        return;
    }
    QGuiApplication::clipboard()->setText(text);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

bool sameValue(const QVariant &stored, const QString &shown, const ColumnInfo &column)
{
    if (column.isNumber()) {
        if (shown.isEmpty())
            return stored.isNull() || stored.toDouble() == 0;
        return qFuzzyCompare(1 + stored.toDouble(), 1 + shown.toDouble());
    }
    return stored.toString() == shown;
}

// What a message of the server itself would read like.
bool looksRaw(const QString &message)
{
    static const QRegularExpression raw(QStringLiteral("sql|syntax|duplicate|data too long|incorrect|out of range|"
                                                       "truncated|mariadb|mysql|error|warning|column|table"),
                                        QRegularExpression::CaseInsensitiveOption);
    return raw.match(message).hasMatch();
}

} // namespace

// The bill master data (stores, goods, a department) serve the screens' required fields.
class TestBadInput : public BillTestCase
{
    Q_OBJECT

    // Why the outcome of one input into one field is wrong; empty when it is right.
    QString judge(Walked &w, const Field &f, const Input &in)
    {
        QLineEdit *edit = openEditor(f);
        if (!edit)
            return QStringLiteral("no editor");
        enter(edit, in.text);
        QString shown = edit->text();
        const auto *noteLabel = edit->findChild<QLabel *>(QLatin1String(kRejectionNoteName));
        const QString note = noteLabel && noteLabel->isVisible() ? noteLabel->text() : QString();
        if (shown != in.text && !note.contains(f.caption))
            return QStringLiteral("the editor holds \"%1\" without a word naming the field").arg(shown.left(20));
        if (f.grid) {
            if (!f.grid->commitEditor())
                return QStringLiteral("the cell was not taken");
            // What the cell shows now (a cleared number cell shows its number again) is what must be saved.
            shown = f.ds->value(f.name).toString();
        }
        fx->ui().clear();
        w.save();
        const QStringList said = fx->ui().texts();
        for (const QString &m : said)
            if (looksRaw(m) || m.startsWith(QStringLiteral("错误|")))
                return QStringLiteral("raw error: ") + m;
        QStringList refusals;
        for (const auto &m : fx->ui().ofKind(ScriptedInteraction::Kind::Warning))
            refusals << m.text;
        if (!refusals.isEmpty()) {
            // A required field left empty may be asked for by its full name ("请输入货品名称!" for 货名).
            const bool asksForIt = in.text.isEmpty() && refusals.first().startsWith(QStringLiteral("请输入"));
            if (!asksForIt && !refusals.join(QLatin1Char('\n')).contains(f.caption))
                return QStringLiteral("refused without naming the field: ") + refusals.join(QLatin1Char('\n'));
            return {};
        }
        const QVariant id = f.ds->value(QStringLiteral("id"));
        if (!f.ds->columnInfo(f.name))
            return TestFixture::adminRows(
                       QStringLiteral("select count(*) from tb_user_password where user_id=%1").arg(id.toInt())) ==
                           QStringList(QStringLiteral("1"))
                       ? QString()
                       : QStringLiteral("no password kept");
        QSqlQuery q = fx->db().read(QStringLiteral("select %1 from %2 where id=?").arg(f.name, f.table()), {id});
        if (!q.next())
            return QStringLiteral("no word, and nothing saved");
        if (!sameValue(q.value(0), shown, *f.ds->columnInfo(f.name)))
            return QStringLiteral("saved as \"%1\"").arg(q.value(0).toString().left(20));
        return {};
    }

private slots:
    void everyFieldTakesEveryInputOrRefusesItByName_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("field");
        for (int i = 0; i < screens().size(); ++i) {
            fx->reset();
            data = BillData::write(*fx);
            Walked w = screens()[i].second(*fx, data, 0);
            const QList<Field> fields = fieldsOf(w);
            QVERIFY2(!fields.isEmpty(), qPrintable(screens()[i].first));
            for (const Field &f : fields)
                QTest::addRow("%s %s", qPrintable(screens()[i].first), qPrintable(f.name)) << i << f.name;
        }
    }
    void everyFieldTakesEveryInputOrRefusesItByName()
    {
        QFETCH(int, screen);
        QFETCH(QString, field);
        QStringList faults;
        int serial = 0;
        for (const Input &in : inputs()) {
            Walked w = screens()[screen].second(*fx, data, ++serial);
            fx->ui().clear();
            const QList<Field> fields = fieldsOf(w);
            const auto f =
                std::find_if(fields.cbegin(), fields.cend(), [&](const Field &x) { return x.name == field; });
            QVERIFY(f != fields.cend());
            const QString fault = judge(w, *f, in);
            if (!fault.isEmpty())
                faults << in.name + QStringLiteral(": ") + fault;
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

QTEST_MAIN(TestBadInput)
#include "tst_badinput.moc"
