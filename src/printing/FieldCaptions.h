#pragma once

#include "PrintColumns.h"

#include <QHash>
#include <QString>
#include <QStringList>

// The names a person knows the fields of a template's datasets by: the
// captions of the caller's grid columns (the lines on a bill screen), the
// labels of a bill's header fields, the captions every master table shares and
// the company screen's labels. Messages and the designer's field list use them
// instead of the fields' own names.
class FieldCaptions
{
public:
    FieldCaptions() = default;
    // `headerFields`: the fields of 主表 on a bill screen, whose grid shows 子表.
    FieldCaptions(const PrintColumns &columns, const PrintColumns &headerFields);

    // Empty when no caption is known for the field.
    QString caption(const QString &dataset, const QString &field) const;
    // The dataset's fields that the screen shows, in the screen's order.
    QStringList shownFields(const QString &dataset) const;

private:
    struct Names {
        QHash<QString, QString> captions;
        QStringList order;
    };
    const Names *namesOf(const QString &dataset) const;

    Names m_master;
    Names m_detail;
};

// Why a template cannot print a field: names the template and the field by its caption.
QString missingFieldMessage(const QString &templateName, const QString &dataset, const QString &caption);
