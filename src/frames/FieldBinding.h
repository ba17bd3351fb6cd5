#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class Dataset;
class QDateEdit;
class QLineEdit;
class QSpinBox;
class QWidget;

// Plain editors bound to fields of a dataset's current row: they show the row
// as it is, and a change the person makes goes into the row, which enters edit
// state as with any other change. A text box takes only what the field's
// column holds; the caption names the field in the dataset's messages, and
// the box of a value the row refuses takes the focus.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    explicit FieldBinding(Dataset &dataset, QObject *parent = nullptr);

    // The text box carries the field's name in the property kFieldProperty, so
    // that a screen's fields can be found from outside it (the input checks).
    void bind(QLineEdit *edit, const QString &field, const QString &caption);
    static constexpr char kFieldProperty[] = "boundField";
    void bind(QSpinBox *spin, const QString &field);
    // A date-and-time field shown and chosen by its date: a date the person
    // picks is stored without time of day.
    void bind(QDateEdit *date, const QString &field);

    // Shows the current row in every bound editor.
    void refresh();

private:
    Dataset &m_ds;
    QList<std::function<void()>> m_readers;
    QHash<QString, QWidget *> m_boxes;
    bool m_loading = false;
};
