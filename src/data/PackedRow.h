#pragma once

#include <QByteArray>
#include <QVariant>
#include <QVariantList>

// The values of one dataset row in one block of memory: a type tag and an
// eight-byte slot per cell, texts after the slots (Latin-1 where every
// character fits, else UTF-16), instead of a QVariant and a separate text per
// cell. A fetched row of ten columns takes about a fifth of the room. Values
// come back as they went in, type and null-ness included; types the block has
// no slot for are kept in serialised form. Copies share the block until one
// of them changes (as QVariantList does), so a row's loaded values cost
// nothing until the row is edited.
class PackedRow
{
public:
    PackedRow() = default;
    explicit PackedRow(const QVariantList &values);

    int size() const;
    QVariant at(int cell) const;
    bool isNull(int cell) const;
    void set(int cell, const QVariant &value);
    QVariantList toList() const;

    // The same values (QVariant's equality, cell by cell).
    bool operator==(const PackedRow &other) const;
    bool operator!=(const PackedRow &other) const { return !(*this == other); }

private:
    QByteArray m_data;
};
