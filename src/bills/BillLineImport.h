#pragma once

#include <QString>

class BillDocument;
class GridView;
class TfrmBaseList;

// The bill editor's "导入明细": lines, or a count's counted quantities, from a
// sheet. The sheet is read and matched as every import is (frames/import),
// checked as a whole before any line is touched, and taken into the bill
// being edited through the document; saving the bill writes it. Messages and
// questions are shown over the screen, figures with `decimals`.
class BillLineImport
{
public:
    BillLineImport(BillDocument &document, GridView &grid, TfrmBaseList &screen, int decimals);

    // Asks for the file and imports it (after the editor's checks of right and store).
    void run();

private:
    // The file's lines checked and taken.
    void importFile(const QString &path);
    // A count: the goods of the store the sheet left out, listed, counted as
    // zero on the person's word; the note for the summary.
    QString takeUncounted();
    // The stock question for the lines from `firstNewLine` on, asked once for all of them.
    bool acceptShortages(int firstNewLine);

    BillDocument &m_document;
    GridView &m_grid;
    TfrmBaseList &m_screen;
    int m_decimals;
};
