#pragma once

#include <QString>
#include <QVariant>

class Dataset;

// The hooks of a frame's main query FDQuery1 as virtual methods. The frame
// that owns the dataset attaches them once (attachHooks); a screen overrides
// the ones it needs and calls the frame's version where it extends it, so a
// frame and the screens built on it take part in the same hook. Nobody else
// assigns the dataset's hook slots.
class QueryHooks
{
public:
    virtual ~QueryHooks() = default;

protected:
    void attachHooks(Dataset &ds);

    // Defaults of a new row, whatever started it.
    virtual void FDQuery1NewRecord() {}
    // The row is about to enter edit state; false refuses the edit.
    virtual bool FDQuery1BeforeEdit() { return true; }
    // The row is about to be written; false cancels silently (the check shows its own message).
    virtual bool FDQuery1BeforePost() { return true; }
    virtual void FDQuery1AfterPost() {}
    // Calculated and looked-up client fields of one row.
    virtual void FDQuery1CalcFields(int row) { Q_UNUSED(row); }
    // A field of the current row received a new value.
    virtual void FDQuery1FieldChanged(const QString &fieldName) { Q_UNUSED(fieldName); }
    // Text shown for a value; a null QString keeps the default text.
    virtual QString FDQuery1GetText(int row, const QString &fieldName, const QVariant &value) const
    {
        Q_UNUSED(row);
        Q_UNUSED(fieldName);
        Q_UNUSED(value);
        return {};
    }
};
