#pragma once

#include "PrintColumns.h"
#include "ReportTemplate.h"

namespace report {

// The page a new template starts with: a title band with the template's name,
// a page header with one framed, centred, shaded cell per grid column (in
// definition order, hidden columns kept, tag-999 columns left out) at the
// widths the columns have now, scaled down in proportion when together they
// are wider than the printable width, an empty master band bound to 主表 and a
// page footer with the page numbers.
ReportTemplate generateDefaultTemplate(const QString &name, bool landscape, const PrintColumns &columns);

// The template the print screen's "保存" stores for a list or report: the
// default page with a field cell under every header cell, so that it prints
// the rows at once, numbers right-aligned in their columns' decimals, and the
// grid's footer (its sums and counts) as the last row.
ReportTemplate generateListTemplate(const QString &name, bool landscape, const PrintColumns &columns);

// The template "保存" stores on a bill screen: the title; the bill's header
// fields ("单号：…") three to a row in the master band (主表); the line
// columns' captions in a detail header, repeated on every page the lines go on
// to; one row per line of the bill in the detail band (子表, linked by guid);
// the grid's footer (count of lines, total quantity and amount) as the last
// row; page numbers at the foot of every page.
ReportTemplate generateBillTemplate(const QString &name, bool landscape, const PrintColumns &headerFields,
                                    const PrintColumns &lineColumns);

// Factor the printed columns are scaled by to fit the printable width of the
// paper in an orientation: 1 when they fit as they are.
double fitScale(const PrintColumns &columns, bool landscape);
// Whether a new template had better be landscape: the columns do not fit portrait.
bool prefersLandscape(const PrintColumns &columns);
// What the add panel tells the person about the columns on the chosen paper.
QString fitNote(const PrintColumns &columns, bool landscape);

// Text of the page-number footer of generated templates.
QString pageNumberText();

// Fills the master band with one framed field cell under each header cell
// that was generated from a grid column and has none yet; returns how many
// cells were added. The cells take the header's left and width.
int addFieldCellsUnderHeaders(ReportTemplate &t);

} // namespace report
