#include "FieldLimits.h"

#include "data/Dataset.h"
#include "data/DbError.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDoubleValidator>
#include <QLineEdit>
#include <cmath>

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

void limitLineEdit(QLineEdit *edit, const ColumnInfo &column)
{
    if (column.kind == ColumnInfo::Kind::Text && column.maxChars > 0) {
        edit->setValidator(new CharacterLimit(column.maxChars, edit));
    } else if (column.isNumber()) {
        const int decimals = column.kind == ColumnInfo::Kind::Decimal ? column.scale : 0;
        auto *validator = new QDoubleValidator(column.minimum(), column.maximum(), decimals, edit);
        validator->setLocale(QLocale::c());
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
    }
}

// The spin box rounds its range to the decimals it shows: the bounds are cut
// towards zero first, so that rounding never takes them past the column's.
double towardZero(double value, int decimals)
{
    const double factor = std::pow(10.0, decimals);
    return std::trunc(value * factor) / factor;
}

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
        if (column->isNumber())
            spin->setRange(towardZero(column->minimum(), spin->decimals()),
                           towardZero(column->maximum(), spin->decimals()));
        return;
    }
    if (qobject_cast<QAbstractSpinBox *>(editor))
        return; // dates and whole-number boxes keep their own ranges
    if (auto *combo = qobject_cast<QComboBox *>(editor)) {
        if (combo->lineEdit())
            limitLineEdit(combo->lineEdit(), *column);
        return;
    }
    auto *edit = qobject_cast<QLineEdit *>(editor);
    if (!edit)
        edit = editor->findChild<QLineEdit *>();
    if (edit)
        limitLineEdit(edit, *column);
}
