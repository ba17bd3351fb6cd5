#pragma once

#include "BillDocument.h"

class QWidget;

// The stock question, asked of the person over `owner` when lines take more
// than their issuing store holds (BillDocument::shortages). Figures are shown
// with `decimals`, the company's quantity decimals.

// Saving: one question per line short, in order ("库存不足"); false at the first No.
bool acceptShortagesOneByOne(QWidget *owner, const QList<BillShortage> &shortages, int decimals);
// Lines brought in at once: one question for all of them, naming the first
// ten and counting the rest; true without a question when none is short.
bool acceptShortagesAtOnce(QWidget *owner, const QList<BillShortage> &shortages, int decimals);
