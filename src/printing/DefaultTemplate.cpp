/*
 * Builds report templates from descriptions of grid columns. The printed columns are laid out once
 * by columnBoxes, which scales them to the paper and floors their edges. The caption cells, field
 * cells, line cells and totals cells all take those boxes, so they line up under one another.
 * Field values are written as template text of the form [dataset."field"], and sums and counts as
 * [SUM(dataset."field")] or [COUNT(...)]. Bands are stacked top-down with 20 px gaps. The same
 * fitScale drives both the layout and the note shown to the person.
 */
#include "DefaultTemplate.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

// Pixel positions of the stacked bands: the title runs from 10 to 40 and the page header from 50
// to 80, so the master band starts 20 px lower, at 100.
constexpr double kTitleTop = 10, kTitleHeight = 30, kFooterTextWidth = 300;
constexpr double kHeaderTop = 50, kHeaderHeight = 30;
constexpr double kMasterTop = 100, kMasterHeight = 20;
constexpr double kFooterHeight = 24;
constexpr int kHeaderFieldsPerRow = 3;
constexpr double kHeaderFieldHeight = 22;

// The desktop's colour for inactive window borders: the pale shade of header cells.
QColor headerShade() { return QGuiApplication::palette().color(QPalette::Inactive, QPalette::Window); }

// A column carrying kNoPrintColumnTag is left out of the widths, boxes, captions and totals.
bool isPrinted(const PrintColumn &c) { return c.tag != kNoPrintColumnTag; }

double printedWidth(const PrintColumns &columns)
{
    double width = 0;
    for (const PrintColumn &c : columns)
        if (isPrinted(c))
            width += c.width;
    return width;
}

// Uses a fresh ReportPage with only its orientation set, so every other page setting is the
// default one.
double printableWidth(bool landscape)
{
    ReportPage page;
    page.landscape = landscape;
    return page.contentSizePx().width();
}

QString orientationName(bool landscape) { return landscape ? QStringLiteral("横向") : QStringLiteral("纵向"); }

// Truncates rather than rounds: a scale of 0.857 gives 85.
int percent(double scale) { return int(scale * 100); }

// Returns the first stem plus number that no object in any band uses: with Field1 and Field2
// taken, the stem Field gives Field3. The loop ends because the set of used names is finite.
QString uniqueName(const ReportTemplate &t, const QString &stem)
{
    QSet<QString> used;
    for (const ReportBand &b : t.bands)
        for (const ReportObject &o : b.objects)
            used.insert(o.name);
    for (int i = 1;; ++i) {
        const QString candidate = stem + QString::number(i);
        if (!used.contains(candidate))
            return candidate;
    }
}

ReportBand titleBand(const QString &name, const ReportPage &page)
{
    ReportBand title{.type = BandType::ReportTitle, .top = kTitleTop, .height = kTitleHeight};
    // The caption spans the floored content width, so it never reaches past the printable area.
    ReportObject caption{.name = QStringLiteral("Memo1"),
                         .rect = QRectF(0, 0, std::floor(page.contentSizePx().width()), kTitleHeight),
                         .centerInBand = true,
                         .text = name,
                         .hAlign = HAlign::Center};
    caption.font.pointSize = 14;
    caption.font.bold = true;
    title.objects.append(caption);
    return title;
}

ReportBand pageFooter(double top)
{
    ReportBand footer{.type = BandType::PageFooter, .top = top, .height = kFooterHeight};
    // The text box is 300 px wide and starts 4 px down in the band; centerInBand places it in the
    // middle of the page.
    footer.objects.append({.name = QStringLiteral("PageNumber1"),
                           .rect = QRectF(0, 4, kFooterTextWidth, kFooterHeight - 4),
                           .centerInBand = true,
                           .text = pageNumberText(),
                           .hAlign = HAlign::Center});
    return footer;
}

// A framed cell of a printed column, of any band.
ReportObject columnCell(const QString &name, const QRectF &box, const QString &field, const QString &text)
{
    return {.name = name, .rect = box, .text = text, .field = field, .frame = FrameAll};
}

// For example, fieldText("D", "qty") gives [D."qty"].
QString fieldText(const QString &dataset, const QString &field)
{
    return QStringLiteral("[%1.\"%2\"]").arg(dataset, field);
}

// Left edge and width of each printed column, scaled down in proportion when the
// columns are wider than the paper. Whole pixels, so a template reads back exactly
// as generated; the edges are rounded down, so the columns never grow past the
// printable width.
QList<QPair<const PrintColumn *, QRectF>> columnBoxes(const PrintColumns &columns, bool landscape, double height)
{
    QList<QPair<const PrintColumn *, QRectF>> boxes;
    const double scale = fitScale(columns, landscape);
    double sum = 0;
    for (const PrintColumn &c : columns) {
        if (!isPrinted(c))
            continue;
        // Each left edge is the previous right edge, so the boxes never gap or overlap. Widths 100
        // and 150 at scale 0.7 give boxes 0–70 and 70–175.
        const double left = std::floor(sum * scale);
        sum += c.width;
        boxes.append({&c, QRectF(left, 0, std::floor(sum * scale) - left, height)});
    }
    return boxes;
}

// One framed, centred, shaded cell per printed column with its caption.
QList<ReportObject> captionCells(const PrintColumns &columns, bool landscape)
{
    QList<ReportObject> cells;
    for (const auto &[c, box] : columnBoxes(columns, landscape, kHeaderHeight)) {
        // Caption cells are numbered from 1 in column order, counting printed columns only.
        ReportObject cell = columnCell(QStringLiteral("Header%1").arg(cells.size() + 1), box, c->fieldName, c->caption);
        cell.hAlign = HAlign::Center;
        cell.fill = headerShade();
        cells.append(cell);
    }
    return cells;
}

// A column's values print as the grid shows them: numbers right-aligned in its decimals.
void takeLook(ReportObject &cell, const PrintColumn &column)
{
    cell.displayFormat = column.format;
    if (column.numeric)
        cell.hAlign = HAlign::Right;
}

const PrintColumn *columnOfField(const PrintColumns &columns, const QString &field)
{
    for (const PrintColumn &c : columns)
        if (c.fieldName == field && isPrinted(c))
            return &c;
    return nullptr;
}

// What the grid's footer shows under a column, as template text; empty when it shows nothing.
QString footerExpression(const PrintColumn &c, const QString &dataset)
{
    // Columns without a summary, or without a field to aggregate, leave their footer cell empty.
    if (c.summary == PrintSummary::None || c.fieldName.isEmpty())
        return {};
    const QString function = c.summary == PrintSummary::Sum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    const QString value = QStringLiteral("[%1(%2.\"%3\")]").arg(function, dataset, c.fieldName);
    // The footer format is template text in which every "%1" is replaced by the aggregate; with no
    // format, the bare aggregate is used.
    return c.footerFormat.isEmpty() ? value : QString(c.footerFormat).replace(QStringLiteral("%1"), value);
}

bool hasFooter(const PrintColumns &columns)
{
    return std::any_of(columns.cbegin(), columns.cend(), [](const PrintColumn &c) {
        // The dataset name makes no difference here, since only whether the text is empty is
        // checked.
        return isPrinted(c) && !footerExpression(c, masterName()).isEmpty();
    });
}

// The grid's footer as the last row of the report: its sums and counts under their
// columns, "合计" in the first column when that one sums nothing.
ReportBand totalsBand(const PrintColumns &columns, bool landscape, const QString &dataset, double top)
{
    ReportBand totals{.type = BandType::Summary, .top = top, .height = kMasterHeight};
    for (const auto &[c, box] : columnBoxes(columns, landscape, kMasterHeight)) {
        QString text = footerExpression(*c, dataset);
        // The objects list is empty only on the first column, so "合计" can land only there, and
        // only when that column has no footer of its own.
        if (text.isEmpty() && totals.objects.isEmpty())
            text = QStringLiteral("合计");
        ReportObject cell =
            columnCell(QStringLiteral("Total%1").arg(totals.objects.size() + 1), box, c->fieldName, text);
        cell.font.bold = true;
        // Only summed cells take the column's format and right alignment; counts and the label
        // keep the default look.
        if (c->summary == PrintSummary::Sum)
            takeLook(cell, *c);
        totals.objects.append(cell);
    }
    return totals;
}

} // namespace

QString pageNumberText() { return QStringLiteral("第 [Page#] 页 / 共 [TotalPages#] 页"); }

double fitScale(const PrintColumns &columns, bool landscape)
{
    const double width = printedWidth(columns);
    const double room = printableWidth(landscape);
    // Scales down only: columns adding up to 1000 px on a 700 px printable width give 0.7, while
    // narrower columns give 1.
    return width > room ? room / width : 1.0;
}

// Only portrait is checked: columns that fit portrait never ask for landscape, however wide the
// paper.
bool prefersLandscape(const PrintColumns &columns) { return fitScale(columns, false) < 1.0; }

QString fitNote(const PrintColumns &columns, bool landscape)
{
    const double scale = fitScale(columns, landscape);
    const double other = fitScale(columns, !landscape);
    if (scale >= 1.0)
        return QStringLiteral("%1打印：各列按当前宽度排列。").arg(orientationName(landscape));
    QString note = QStringLiteral("%1打印：表格比纸宽，各列按比例缩小到 %2%。")
                       .arg(orientationName(landscape))
                       .arg(percent(scale));
    // The other orientation is mentioned only when it fits the columns as they are or shrinks them
    // less; otherwise the note ends after the chosen orientation.
    if (other >= 1.0)
        note += QStringLiteral("%1可按当前宽度打印。").arg(orientationName(!landscape));
    else if (other > scale)
        note += QStringLiteral("%1可缩小到 %2%。").arg(orientationName(!landscape)).arg(percent(other));
    return note;
}

ReportTemplate generateDefaultTemplate(const QString &name, bool landscape, const PrintColumns &columns)
{
    ReportTemplate t;
    t.page.landscape = landscape;

    // Bands go in as title, page header, master and page footer; the footer, at 140, is last.
    t.bands.append(titleBand(name, t.page));

    t.bands.append({.type = BandType::PageHeader,
                    .top = kHeaderTop,
                    .height = kHeaderHeight,
                    .objects = captionCells(columns, landscape)});
    t.bands.append({.type = BandType::MasterData, .top = kMasterTop, .height = kMasterHeight, .dataset = masterName()});

    t.bands.append(pageFooter(kMasterTop + kMasterHeight + 20));
    return t;
}

ReportTemplate generateListTemplate(const QString &name, bool landscape, const PrintColumns &columns)
{
    ReportTemplate t = generateDefaultTemplate(name, landscape, columns);
    // The master band starts empty, so this adds one field cell under every caption cell that has
    // a field.
    addFieldCellsUnderHeaders(t);
    // Only cells whose field belongs to a printed column take its format and alignment.
    for (ReportObject &cell : t.band(BandType::MasterData)->objects)
        if (const PrintColumn *c = columnOfField(columns, cell.field))
            takeLook(cell, *c);
    // A totals row is added only when at least one printed column has a sum or count.
    if (hasFooter(columns)) {
        ReportBand *footer = t.band(BandType::PageFooter);
        t.bands.insert(t.bands.size() - 1, totalsBand(columns, landscape, masterName(), footer->top));
        footer->top += kMasterHeight + 20;
    }
    return t;
}

ReportTemplate generateBillTemplate(const QString &name, bool landscape, const PrintColumns &headerFields,
                                    const PrintColumns &lineColumns)
{
    ReportTemplate t;
    t.page.landscape = landscape;
    t.bands.append(titleBand(name, t.page));

    // The header fields, "caption：value", three to a row; the last one takes the rest of its row.
    ReportBand header{.type = BandType::MasterData, .top = kHeaderTop, .dataset = masterName()};
    // With a content width of 700 px, each header field cell is floor(700 / 3) = 233 px wide.
    const double width = std::floor(t.page.contentSizePx().width());
    const double cellWidth = std::floor(width / kHeaderFieldsPerRow);
    for (int i = 0; i < headerFields.size(); ++i) {
        const PrintColumn &f = headerFields[i];
        const double left = (i % kHeaderFieldsPerRow) * cellWidth;
        // The last field stretches to the right edge: with 7 fields, the seventh starts a third
        // row at left 0 and is as wide as the whole line.
        const bool last = i == headerFields.size() - 1;
        header.objects.append({.name = QStringLiteral("Head%1").arg(i + 1),
                               .rect = QRectF(left, (i / kHeaderFieldsPerRow) * kHeaderFieldHeight,
                                              last ? width - left : cellWidth, kHeaderFieldHeight),
                               .text = f.caption + QStringLiteral("：") + fieldText(masterName(), f.fieldName),
                               .field = f.fieldName,
                               .displayFormat = f.format});
    }
    // Rounds the row count up and adds 6 px: 7 fields give 3 rows, 3 × 22 + 6 = 72 px. No fields
    // leave a 6 px band.
    header.height = ((headerFields.size() + kHeaderFieldsPerRow - 1) / kHeaderFieldsPerRow) * kHeaderFieldHeight + 6;
    t.bands.append(header);

    // Each band's top is computed from the one above it plus a 20 px gap, so a taller header
    // pushes everything below it down.
    const ReportBand captions{.type = BandType::DetailHeader,
                              .top = header.top + header.height + 20,
                              .height = kHeaderHeight,
                              .objects = captionCells(lineColumns, landscape)};
    t.bands.append(captions);

    // The lines of the bill in print, under its header.
    ReportBand lines{.type = BandType::DetailData,
                     .top = captions.top + captions.height + 20,
                     .height = kMasterHeight,
                     .dataset = detailName(),
                     .linkMaster = QStringLiteral("guid"),
                     .linkDetail = QStringLiteral("guid")};
    // The line cells take the same boxes as the captions above them and read from the detail
    // dataset.
    for (const auto &[c, box] : columnBoxes(lineColumns, landscape, kMasterHeight)) {
        ReportObject cell = columnCell(QStringLiteral("Field%1").arg(lines.objects.size() + 1), box, c->fieldName,
                                       fieldText(detailName(), c->fieldName));
        takeLook(cell, *c);
        lines.objects.append(cell);
    }
    t.bands.append(lines);
    // The totals band is always added here, although it holds only the "合计" label and empty cells
    // when no line column has a footer.
    t.bands.append(totalsBand(lineColumns, landscape, detailName(), lines.top + lines.height + 20));
    // The last band is now the totals band, so the page numbers sit 20 px below it.
    t.bands.append(pageFooter(t.bands.last().top + kMasterHeight + 20));
    return t;
}

int addFieldCellsUnderHeaders(ReportTemplate &t)
{
    const ReportBand *header = t.band(BandType::PageHeader);
    ReportBand *master = t.band(BandType::MasterData);
    // Returns 0 and changes nothing when the template lacks either band.
    if (!header || !master)
        return 0;
    // The cells read from the master band's own dataset, or from masterName() when it has none.
    const QString dataset = master->dataset.isEmpty() ? masterName() : master->dataset;
    int added = 0;
    for (const ReportObject &h : header->objects) {
        // Header cells with no field, such as free text, get no cell under them.
        if (h.field.isEmpty())
            continue;
        // A field that already has a cell anywhere in the master band is skipped, so a second call
        // adds 0.
        const bool present = std::any_of(master->objects.cbegin(), master->objects.cend(),
                                         [&](const ReportObject &o) { return o.field == h.field; });
        if (present)
            continue;
        // The cell takes the header's left edge and width and the master band's height; its name
        // is unique across the whole template.
        master->objects.append(columnCell(uniqueName(t, QStringLiteral("Field")),
                                          QRectF(h.rect.left(), 0, h.rect.width(), master->height), h.field,
                                          fieldText(dataset, h.field)));
        ++added;
    }
    return added;
}

} // namespace report
