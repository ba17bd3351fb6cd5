#pragma once

#include <QString>

class Dataset;

// The arithmetic of a bill's lines, run whenever a figure of a line changes:
// each figure is held with the company's decimals for its kind, quantity ×
// price = amount, and a typed amount leaves the price to follow it. On a
// sales bill the selling price and amount follow the same rules beside the
// cost, and an empty selling price stays empty.
class BillLineArithmetic
{
public:
    BillLineArithmetic(int sign, Dataset &lines);

    // After `field` of the current line changed.
    void fieldChanged(const QString &field);

private:
    // Price and amount of one pair (the cost, or the selling price) after a
    // change: quantity × price, or the price from a typed amount.
    void calculate(const QString &priceField, const QString &amountField, bool amountTyped);

    const int m_sign;
    Dataset &m_lines;
    // Set while the arithmetic writes its results.
    bool m_calculating = false;
};
