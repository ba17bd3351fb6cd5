#include "FieldLimits.h"

#include "data/Dataset.h"
#include "data/DbError.h"
#include "data/SlotGuard.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Refuses a text with more characters than the column holds.
class CharacterLimit final : public QValidator
{
public:
    CharacterLimit(int maxChars, QObject *parent) : QValidator(parent), m_maxChars(maxChars) {}
    State validate(QString &input, int &) const override
    {
        return characterCount(input) <= m_maxChars ? Acceptable : Invalid;
    }

private:
    int m_maxChars;
};

// Takes any well-formed number, however large, with at most the column's
// decimal places. A number past the column's range stays as typed: saving the
// row refuses it with a message naming the field. Refusing its extra digits
// while typing would turn 100000000000 into 100000 without a word.
class NumberSyntax final : public QValidator
{
public:
    NumberSyntax(int decimals, QObject *parent)
        : QValidator(parent), m_pattern(QRegularExpression::anchoredPattern(
                                  QStringLiteral("[+-]?\\d*") +
                                  (decimals > 0 ? QStringLiteral("(\\.\\d{0,%1})?").arg(decimals) : QString())))
    {}
    State validate(QString &input, int &) const override
    {
        if (!m_pattern.match(input).hasMatch())
            return Invalid;
        bool ok = false;
        input.toDouble(&ok);
        return ok ? Acceptable : Intermediate; // "", "-" and "." lead to a number
    }

private:
    QRegularExpression m_pattern;
};

int decimalsOf(const ColumnInfo &column) { return column.kind == ColumnInfo::Kind::Decimal ? column.scale : 0; }

// What a refused keystroke or paste did not fit, naming the field.
QString rejectionText(const ColumnInfo &column, const QString &caption, int decimals)
{
    if (column.kind == ColumnInfo::Kind::Text)
        return column.tooLongText(caption);
    return decimals > 0 ? QStringLiteral("%1只能输入数字，最多 %2 位小数").arg(caption).arg(decimals)
                        : QStringLiteral("%1只能输入整数").arg(caption);
}

// Shows the note under the editor for a few seconds. A tool tip of Qt's own
// would vanish with the release of the very key that pasted.
void showNote(QLineEdit *edit, const QString &text)
{
    auto *note = edit->findChild<QLabel *>(QLatin1String(kRejectionNoteName), Qt::FindDirectChildrenOnly);
    if (!note) {
        note = new QLabel(edit, Qt::ToolTip);
        note->setObjectName(QLatin1String(kRejectionNoteName));
        note->setForegroundRole(QPalette::ToolTipText);
        note->setBackgroundRole(QPalette::ToolTipBase);
        note->setAutoFillBackground(true);
        note->setMargin(4);
        note->setFrameShape(QFrame::Box);
        auto *timer = new QTimer(note);
        timer->setObjectName(QStringLiteral("hide"));
        timer->setSingleShot(true);
        QObject::connect(timer, &QTimer::timeout, note, &QWidget::hide);
        QObject::connect(edit, &QLineEdit::textEdited, note, &QWidget::hide);
    }
    note->setText(text);
    note->adjustSize();
    note->move(edit->mapToGlobal(QPoint(0, edit->height())));
    note->show();
    note->findChild<QTimer *>(QStringLiteral("hide"))->start(4000);
}

// A keystroke or a paste the editor refuses changes nothing; a note under the
// editor says why, so that a paste never vanishes without a word.
void explainRejections(QLineEdit *edit, Dataset *dataset, const QString &field, const ColumnInfo &column, int decimals)
{
    // An editor fitted again (a property grid given its dataset) keeps one note.
    static constexpr char kExplained[] = "ckRejectionsExplained";
    if (edit->property(kExplained).toBool())
        return;
    edit->setProperty(kExplained, true);
    connectGuarded(edit, &QLineEdit::inputRejected, edit,
                   [edit, ds = QPointer<Dataset>(dataset), field, column, decimals] {
                       const QString caption = ds ? ds->fieldCaption(field) : field;
                       showNote(edit, rejectionText(column, caption, decimals));
                   });
}

void limitLineEdit(QLineEdit *edit, Dataset *dataset, const QString &field, const ColumnInfo &column)
{
    if (column.kind == ColumnInfo::Kind::Text && column.maxChars > 0)
        edit->setValidator(new CharacterLimit(column.maxChars, edit));
    else if (column.isNumber())
        edit->setValidator(new NumberSyntax(decimalsOf(column), edit));
    else
        return;
    explainRejections(edit, dataset, field, column, decimalsOf(column));
}

// As wide as a double holds whole numbers exactly.
constexpr double kWidestNumber = 1e15;

} // namespace

void limitToColumn(QWidget *editor, Dataset *dataset, const QString &field)
{
    if (!editor || !dataset || field.isEmpty())
        return;
    const ColumnInfo *column = nullptr;
    try {
        column = dataset->columnInfo(field);
    } catch (const DbError &) {
        // Without the definitions the editor stays open-ended; saving the row still checks.
    }
    if (!column)
        return;
    if (auto *spin = qobject_cast<QDoubleSpinBox *>(editor)) {
        // As wide as a double holds exactly: a number past the column is
        // refused, naming the field, when the row is saved, never cut short.
        if (column->isNumber()) {
            spin->setRange(-kWidestNumber, kWidestNumber);
            dataset->setFieldDecimals(field, spin->decimals());
            explainRejections(spin->findChild<QLineEdit *>(), dataset, field, *column, spin->decimals());
        }
        return;
    }
    if (qobject_cast<QAbstractSpinBox *>(editor))
        return; // dates and whole-number boxes keep their own ranges
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->lineEdit())
            limitLineEdit(combo->lineEdit(), dataset, field, *column);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit *>();
    if (edit)
        limitLineEdit(edit, dataset, field, *column);
}
