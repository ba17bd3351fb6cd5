#include "DefaultTemplate.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kTitleTop = 10, kTitleHeight = 30, kFooterTextWidth = 300;
constexpr double kHeaderTop = 50, kHeaderHeight = 30;
constexpr double kMasterTop = 100, kMasterHeight = 20;
constexpr double kFooterHeight = 24;
constexpr int kHeaderFieldsPerRow = 3;
constexpr double kHeaderFieldHeight = 22;

// The desktop's colour for inactive window borders: the pale shade of header cells.
QColor headerShade() { return QGuiApplication::palette().color(QPalette::Inactive, QPalette::Window); }

bool isPrinted(const PrintColumn &c) { return c.tag != kNoPrintColumnTag; }

double printedWidth(const PrintColumns &columns)
{
    double width = 0;
    for (const PrintColumn &c : columns)
        if (isPrinted(c))
            width += c.width;
    return width;
}

double printableWidth(bool landscape)
{
    ReportPage page;
    page.landscape = landscape;
    return page.contentSizePx().width();
}

QString orientationName(bool landscape) { return landscape ? QStringLiteral("横向") : QStringLiteral("纵向"); }

int percent(double scale) { return int(scale * 100); }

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
    ReportBand title;
    title.type = BandType::ReportTitle;
    title.top = kTitleTop;
    title.height = kTitleHeight;
    ReportObject caption;
    caption.name = QStringLiteral("Memo1");
    caption.rect = QRectF(0, 0, std::floor(page.contentSizePx().width()), kTitleHeight);
    caption.centerInBand = true;
    caption.text = name;
    caption.font.pointSize = 14;
    caption.font.bold = true;
    caption.hAlign = HAlign::Center;
    caption.vAlign = VAlign::Center;
    title.objects.append(caption);
    return title;
}

ReportBand pageFooter(double top)
{
    ReportBand footer;
    footer.type = BandType::PageFooter;
    footer.top = top;
    footer.height = kFooterHeight;
    ReportObject pages;
    pages.name = QStringLiteral("PageNumber1");
    pages.rect = QRectF(0, 4, kFooterTextWidth, kFooterHeight - 4);
    pages.centerInBand = true;
    pages.text = pageNumberText();
    pages.hAlign = HAlign::Center;
    footer.objects.append(pages);
    return footer;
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
        ReportObject cell;
        cell.name = QStringLiteral("Header%1").arg(cells.size() + 1);
        cell.rect = box;
        cell.text = c->caption;
        cell.field = c->fieldName;
        cell.frame = FrameAll;
        cell.hAlign = HAlign::Center;
        cell.vAlign = VAlign::Center;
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
    if (c.summary == PrintSummary::None || c.fieldName.isEmpty())
        return {};
    const QString function = c.summary == PrintSummary::Sum ? QStringLiteral("SUM") : QStringLiteral("COUNT");
    const QString value = QStringLiteral("[%1(%2.\"%3\")]").arg(function, dataset, c.fieldName);
    return c.footerFormat.isEmpty() ? value : QString(c.footerFormat).replace(QStringLiteral("%1"), value);
}

bool hasFooter(const PrintColumns &columns)
{
    return std::any_of(columns.cbegin(), columns.cend(), [](const PrintColumn &c) {
        return isPrinted(c) && !footerExpression(c, masterName()).isEmpty();
    });
}

// The grid's footer as the last row of the report: its sums and counts under their
// columns, "合计" in the first column when that one sums nothing.
ReportBand totalsBand(const PrintColumns &columns, bool landscape, const QString &dataset, double top)
{
    ReportBand totals;
    totals.type = BandType::Summary;
    totals.top = top;
    totals.height = kMasterHeight;
    bool first = true;
    for (const auto &[c, box] : columnBoxes(columns, landscape, kMasterHeight)) {
        ReportObject cell;
        cell.name = QStringLiteral("Total%1").arg(totals.objects.size() + 1);
        cell.rect = box;
        cell.text = footerExpression(*c, dataset);
        if (cell.text.isEmpty() && first)
            cell.text = QStringLiteral("合计");
        first = false;
        cell.field = c->fieldName;
        cell.frame = FrameAll;
        cell.vAlign = VAlign::Center;
        cell.font.bold = true;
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
    return width > room ? room / width : 1.0;
}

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

    t.bands.append(titleBand(name, t.page));

    ReportBand header;
    header.type = BandType::PageHeader;
    header.top = kHeaderTop;
    header.height = kHeaderHeight;
    header.objects = captionCells(columns, landscape);
    t.bands.append(header);

    ReportBand master;
    master.type = BandType::MasterData;
    master.top = kMasterTop;
    master.height = kMasterHeight;
    master.dataset = masterName();
    t.bands.append(master);

    t.bands.append(pageFooter(kMasterTop + kMasterHeight + 20));
    return t;
}

ReportTemplate generateListTemplate(const QString &name, bool landscape, const PrintColumns &columns)
{
    ReportTemplate t = generateDefaultTemplate(name, landscape, columns);
    addFieldCellsUnderHeaders(t);
    for (ReportObject &cell : t.band(BandType::MasterData)->objects)
        if (const PrintColumn *c = columnOfField(columns, cell.field))
            takeLook(cell, *c);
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
    ReportBand header;
    header.type = BandType::MasterData;
    header.dataset = masterName();
    header.top = kHeaderTop;
    const double width = std::floor(t.page.contentSizePx().width());
    const double cellWidth = std::floor(width / kHeaderFieldsPerRow);
    for (int i = 0; i < headerFields.size(); ++i) {
        const PrintColumn &f = headerFields[i];
        const double left = (i % kHeaderFieldsPerRow) * cellWidth;
        const bool last = i == headerFields.size() - 1;
        ReportObject cell;
        cell.name = QStringLiteral("Head%1").arg(i + 1);
        cell.rect = QRectF(left, (i / kHeaderFieldsPerRow) * kHeaderFieldHeight, last ? width - left : cellWidth,
                           kHeaderFieldHeight);
        cell.text = QStringLiteral("%1：[%2.\"%3\"]").arg(f.caption, masterName(), f.fieldName);
        cell.field = f.fieldName;
        cell.displayFormat = f.format;
        header.objects.append(cell);
    }
    header.height = ((headerFields.size() + kHeaderFieldsPerRow - 1) / kHeaderFieldsPerRow) * kHeaderFieldHeight + 6;
    t.bands.append(header);

    ReportBand captions;
    captions.type = BandType::DetailHeader;
    captions.top = header.top + header.height + 20;
    captions.height = kHeaderHeight;
    captions.objects = captionCells(lineColumns, landscape);
    t.bands.append(captions);

    // The lines of the bill in print, under its header.
    ReportBand lines;
    lines.type = BandType::DetailData;
    lines.dataset = detailName();
    lines.linkMaster = lines.linkDetail = QStringLiteral("guid");
    lines.top = captions.top + captions.height + 20;
    lines.height = kMasterHeight;
    for (const auto &[c, box] : columnBoxes(lineColumns, landscape, kMasterHeight)) {
        ReportObject cell;
        cell.name = QStringLiteral("Field%1").arg(lines.objects.size() + 1);
        cell.rect = box;
        cell.text = QStringLiteral("[%1.\"%2\"]").arg(detailName(), c->fieldName);
        cell.field = c->fieldName;
        cell.frame = FrameAll;
        cell.vAlign = VAlign::Center;
        takeLook(cell, *c);
        lines.objects.append(cell);
    }
    t.bands.append(lines);
    t.bands.append(totalsBand(lineColumns, landscape, detailName(), lines.top + lines.height + 20));
    t.bands.append(pageFooter(t.bands.last().top + kMasterHeight + 20));
    return t;
}

int addFieldCellsUnderHeaders(ReportTemplate &t)
{
    const ReportBand *header = t.band(BandType::PageHeader);
    ReportBand *master = t.band(BandType::MasterData);
    if (!header || !master)
        return 0;
    const QString dataset = master->dataset.isEmpty() ? masterName() : master->dataset;
    int added = 0;
    for (const ReportObject &h : header->objects) {
        if (h.field.isEmpty())
            continue;
        const bool present = std::any_of(master->objects.cbegin(), master->objects.cend(),
                                         [&](const ReportObject &o) { return o.field == h.field; });
        if (present)
            continue;
        ReportObject cell;
        cell.name = uniqueName(t, QStringLiteral("Field"));
        cell.rect = QRectF(h.rect.left(), 0, h.rect.width(), master->height);
        cell.text = QStringLiteral("[%1.\"%2\"]").arg(dataset, h.field);
        cell.field = h.field;
        cell.frame = FrameAll;
        cell.hAlign = HAlign::Left;
        cell.vAlign = VAlign::Center;
        master->objects.append(cell);
        ++added;
    }
    return added;
}

} // namespace report
