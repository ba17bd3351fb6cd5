/*
 * Lays out a report template against its datasets into pages of placed objects, then paints those
 * pages to a printer, a PDF file or any painter. Layout walks the bands in print order: title and
 * page header first, then for each master row its master band, detail header and detail lines,
 * then the summary. It breaks to a new page when a body band would run into the page footer. Text
 * is expanded while placing, but page numbers are filled in only after the last page, when the
 * count is known. Drawing works in units of 96 per inch, which paintAll scales to the device.
 */
#include "ReportRenderer.h"

#include "Barcode.h"
#include "data/Dataset.h"

#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextLayout>

#include <algorithm>

namespace report {

// --- layout -------------------------------------------------------------------------

class Layout
{
public:
    // Positions are kept relative to the content area; m_origin, the top-left margin offset, is
    // added as objects are placed. A missing page footer reserves no room.
    Layout(const ReportTemplate &t, const ReportData &data) : m_t(t), m_data(data)
    {
        m_report.m_page = t.page;
        m_content = t.page.contentSizePx();
        m_origin = QPointF(t.page.marginLeft * kPxPerMm, t.page.marginTop * kPxPerMm);
        const ReportBand *footer = t.band(BandType::PageFooter);
        m_footerHeight = footer ? footer->height : 0;
    }

    PreparedReport run()
    {
        const ReportBand *master = m_t.band(BandType::MasterData);
        const ReportBand *detailHeader = m_t.band(BandType::DetailHeader);
        const ReportBand *detail = m_t.band(BandType::DetailData);
        // m_printed is shared by every context, so sums in any band see the rows actually printed.
        m_printed.master = masterRows();
        m_printed.detailOf = [this, detail](int row) { return detail ? detailRows(*detail, row) : QList<int>(); };
        // The first page gets no repeated header because the title and page header are placed
        // right after it.
        startPage(false);
        place(m_t.band(BandType::ReportTitle), {});
        place(m_t.band(BandType::PageHeader), {});
        for (int row : std::as_const(m_printed.master)) {
            place(master, context(row, -1));
            const QList<int> lines = m_printed.detailOf(row);
            if (detailHeader) {
                // Kept with the first line it heads, and repeated on the pages the lines go on to.
                place(detailHeader, context(row, -1), true, lines.isEmpty() || !detail ? 0 : detail->height);
                // Set after the header is placed, so page breaks among this row's lines repeat it;
                // it is cleared after the lines so the next master row's pages do not repeat it.
                m_repeatedHeader = detailHeader;
                m_repeatedRow = row;
            }
            for (int d : lines)
                place(detail, context(row, d));
            m_repeatedHeader = nullptr;
        }
        place(m_t.band(BandType::Summary), {});
        finishPage();
        // Page marks are replaced only now; e.g. in a 3-page report the marks on the second page
        // become 2 and 3.
        const int count = m_report.pageCount();
        for (int p = 0; p < count; ++p)
            for (PlacedObject &o : m_report.m_pages[p].objects)
                o.text = resolvePageMarks(o.text, p + 1, count);
        return std::move(m_report);
    }

private:
    QList<int> masterRows() const
    {
        QList<int> rows;
        const Dataset *m = m_data.master;
        if (!m || !m->isActive())
            return rows;
        // With masterAllRows false only the current record prints, and nothing prints when there
        // is no current record.
        if (!m_data.masterAllRows) {
            if (m->recNo() >= 0)
                rows << m->recNo();
            return rows;
        }
        for (int i = 0; i < m->recordCount(); ++i)
            rows << i;
        return rows;
    }

    QList<int> detailRows(const ReportBand &band, int masterRow) const
    {
        QList<int> rows;
        const Dataset *d = m_data.detail;
        if (!d || !d->isActive())
            return rows;
        // Without both link fields, every detail row prints under every master row.
        const bool linked = !band.linkMaster.isEmpty() && !band.linkDetail.isEmpty();
        QVariant key;
        if (linked) {
            // A link field missing on either side stops the whole layout with a TemplateError.
            if (!m_data.master || !m_data.master->hasField(band.linkMaster) || !d->hasField(band.linkDetail))
                throw TemplateError(
                    QStringLiteral("明细数据栏的关联字段 %1 / %2 不存在。").arg(band.linkMaster, band.linkDetail));
            key = m_data.master->valueAt(masterRow, band.linkMaster);
        }
        for (int i = 0; i < d->recordCount(); ++i)
            if (!linked || d->valueAt(i, band.linkDetail) == key)
                rows << i;
        return rows;
    }

    ExpandContext context(int masterRow, int detailRow) const { return {&m_data, masterRow, detailRow, &m_printed}; }

    void startPage(bool withHeader)
    {
        m_report.m_pages.append(PreparedPage{});
        m_y = 0;
        m_pageHasBody = false;
        // Headers on continuation pages are placed as non-body, so they never trigger a break
        // themselves and do not count as body.
        if (withHeader)
            place(m_t.band(BandType::PageHeader), {}, false);
        if (withHeader && m_repeatedHeader)
            place(m_repeatedHeader, context(m_repeatedRow, -1), false);
    }

    void finishPage()
    {
        if (const ReportBand *footer = m_t.band(BandType::PageFooter)) {
            // The footer is pinned to the bottom of the content area, wherever the body ended.
            m_y = m_content.height() - footer->height;
            putBand(*footer, context(-1, -1));
        }
    }

    // Places a band at the current position, starting a new page first when
    // it (with `keepWith` more below it) does not fit above the page footer (a
    // band taller than a whole page is placed on a page of its own and cut at
    // the page's edge).
    void place(const ReportBand *band, ExpandContext ctx, bool isBody = true, double keepWith = 0)
    {
        if (!band)
            return;
        // An empty context stands for no current row.
        if (!ctx.data)
            ctx = context(-1, -1);
        // A break happens only once the page already holds body, so a band too tall for an empty
        // page is placed anyway. E.g. content 1000 high, footer 40 and m_y 930: a 20-high band
        // with keepWith 20 reaches 970, past 960, so a new page starts.
        if (isBody && m_pageHasBody && m_y + band->height + keepWith > m_content.height() - m_footerHeight) {
            finishPage();
            startPage(true);
        }
        putBand(*band, ctx);
        m_y += band->height;
        // Title and page header never count as body, so the first body band can still go below
        // them on the same page.
        if (isBody && band->type != BandType::PageHeader && band->type != BandType::ReportTitle)
            m_pageHasBody = true;
    }

    void putBand(const ReportBand &band, const ExpandContext &ctx)
    {
        PreparedPage &page = m_report.m_pages.last();
        for (const ReportObject &o : band.objects) {
            PlacedObject p;
            p.object = o;
            // A centred object ignores its left edge and sits in the middle of the content width.
            const double left = o.centerInBand ? (m_content.width() - o.rect.width()) / 2 : o.rect.left();
            p.rect = QRectF(m_origin.x() + left, m_origin.y() + m_y + o.rect.top(), o.rect.width(), o.rect.height());
            // Only text and barcode objects carry expanded text; lines and rectangles keep none.
            if (o.kind == ObjectKind::Text || o.kind == ObjectKind::Barcode)
                p.text = expandText(o.text, ctx, o.displayFormat);
            page.objects.append(std::move(p));
        }
    }

    const ReportTemplate &m_t;
    const ReportData &m_data;
    PrintedRows m_printed;
    // The detail header repeated at the top of the pages a master row's lines continue on.
    const ReportBand *m_repeatedHeader = nullptr;
    int m_repeatedRow = -1;
    PreparedReport m_report;
    QSizeF m_content;
    QPointF m_origin;
    double m_footerHeight = 0;
    double m_y = 0;
    bool m_pageHasBody = false;
};

PreparedReport prepareReport(const ReportTemplate &t, const ReportData &data) { return Layout(t, data).run(); }

// --- drawing ------------------------------------------------------------------------

namespace {

QFont fontFor(const ReportFont &rf, const QPaintDevice *device)
{
    QFont f;
    QStringList families;
    if (!rf.family.isEmpty())
        families << rf.family;
    // These fallback families are tried after the template's own family.
    families << QStringLiteral("Microsoft YaHei") << QStringLiteral("Noto Sans CJK SC")
             << QStringLiteral("WenQuanYi Micro Hei");
    f.setFamilies(families);
    // Point sizes are measured on the device; our painter is scaled to 96
    // units per inch, so the size is given as if the device were 96 dpi.
    f.setPointSizeF(rf.pointSize * 96.0 / device->logicalDpiY());
    // E.g. 9 pt on a 300 dpi device is set as 2.88, which the 300/96 painter scale brings back to
    // 9 pt.
    f.setBold(rf.bold);
    f.setItalic(rf.italic);
    f.setUnderline(rf.underline);
    return f;
}

int alignmentFlags(const ReportObject &o)
{
    int flags = o.hAlign == HAlign::Left     ? Qt::AlignLeft
                : o.hAlign == HAlign::Center ? Qt::AlignHCenter
                                             : Qt::AlignRight;
    // One horizontal and one vertical flag are always combined.
    flags |= o.vAlign == VAlign::Top ? Qt::AlignTop : o.vAlign == VAlign::Center ? Qt::AlignVCenter : Qt::AlignBottom;
    return flags;
}

QPen framePen(const ReportObject &o)
{
    // An invalid frame colour falls back to black.
    QPen pen(o.frameColor.isValid() ? o.frameColor : QColor(Qt::black));
    pen.setWidthF(o.frameWidth);
    return pen;
}

// Room between a text and the edges of its box.
constexpr double kTextPaddingX = 3, kTextPaddingY = 1;

// A text as it fits its box: the lines that fit (wrapped first when the object
// wraps), each one that is too long, and the last one when lines are left out,
// ending in "…" instead of being cut through a character.
QString fittedText(const QString &text, const QFont &font, QPaintDevice *device, const QSizeF &box, bool wordWrap)
{
    const QFontMetricsF fm(font, device);
    QStringList lines;
    if (wordWrap) {
        QString flowing = text;
        // Newlines become line separators so the text layout breaks there; the separators are
        // stripped from each line's text afterwards.
        flowing.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(flowing, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            // Each line gets the box width, and a word wider than the box breaks anywhere.
            line.setLineWidth(box.width());
            lines << flowing.mid(line.textStart(), line.textLength()).remove(QChar::LineSeparator);
        }
        layout.endLayout();
    } else {
        lines = text.split(QLatin1Char('\n'));
    }
    // At least one line is kept even in a box shorter than a line. E.g. a 38-high box with 17 line
    // spacing holds 2 lines; with 3 lines, the second gets the ellipsis and the third is dropped.
    const int room = qMax(1, int(box.height() / fm.lineSpacing()));
    const bool cut = lines.size() > room;
    if (cut) {
        lines.resize(room);
        lines.last() += QChar(0x2026);
    }
    for (QString &line : lines)
        line = fm.elidedText(line, Qt::ElideRight, box.width());
    return lines.join(QLatin1Char('\n'));
}

void drawFrame(QPainter &p, const ReportObject &o, const QRectF &r)
{
    if (!o.frame)
        return;
    p.setPen(framePen(o));
    // Each side is drawn separately, from its own bit in the frame mask.
    if (o.frame & FrameLeft)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (o.frame & FrameTop)
        p.drawLine(r.topLeft(), r.topRight());
    if (o.frame & FrameRight)
        p.drawLine(r.topRight(), r.bottomRight());
    if (o.frame & FrameBottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

void drawObject(QPainter &p, const PlacedObject &placed)
{
    const ReportObject &o = placed.object;
    const QRectF &r = placed.rect;
    p.save();
    switch (o.kind) {
    case ObjectKind::Text: {
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        const QFont font = fontFor(o.font, p.device());
        p.setFont(font);
        p.setPen(o.textColor.isValid() ? o.textColor : QColor(Qt::black));
        const QRectF box = r.adjusted(kTextPaddingX, kTextPaddingY, -kTextPaddingX, -kTextPaddingY);
        // Text is clipped to the object's full box, not the padded one; clipping is switched off
        // before the frame so the frame is drawn whole.
        p.setClipRect(r);
        p.drawText(box, alignmentFlags(o), fittedText(placed.text, font, p.device(), box.size(), o.wordWrap));
        p.setClipping(false);
        drawFrame(p, o, r);
        break;
    }
    case ObjectKind::Line:
        p.setPen(framePen(o));
        // A line runs from its rect's top-left to its bottom-right, so a zero-height rect gives a
        // horizontal line.
        p.drawLine(r.topLeft(), r.bottomRight());
        break;
    case ObjectKind::Rect:
        p.setPen(framePen(o));
        p.setBrush(o.fill.isValid() ? QBrush(o.fill) : QBrush(Qt::NoBrush));
        p.drawRect(r);
        break;
    case ObjectKind::Barcode: {
        if (o.fill.isValid())
            p.fillRect(r, o.fill);
        p.setFont(fontFor(o.font, p.device()));
        // drawBarcode returns a non-empty message when it cannot draw the value.
        const QString error = drawBarcode(p, r, o.barcodeType, placed.text);
        if (!error.isEmpty()) {
            // A value the symbology cannot carry is shown, not silently left out.
            p.setPen(Qt::red);
            p.drawText(r, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码错误：%1").arg(error));
        }
        drawFrame(p, o, r);
        break;
    }
    }
    // save and restore keep this object's pen, brush, font and clip from carrying over to the next
    // object.
    p.restore();
}

void PreparedReport::paintPage(QPainter &painter, int index) const
{
    for (const PlacedObject &o : m_pages.at(index).objects)
        drawObject(painter, o);
}

bool PreparedReport::paintAll(QPagedPaintDevice &device, const QList<int> &pages) const
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Layout units are 96 per inch, so e.g. a 300 dpi writer scales by 3.125.
    const double scale = device.logicalDpiX() / 96.0;
    bool first = true;
    for (int index : pages) {
        // newPage comes between pages and never before the first, which the device has already
        // opened.
        if (!first)
            device.newPage();
        first = false;
        painter.save();
        painter.scale(scale, scale);
        paintPage(painter, index);
        painter.restore();
    }
    // The result of end tells whether the output finished.
    return painter.end();
}

namespace {

QPageLayout pageLayoutOf(const ReportPage &page)
{
    // Zero margins here because the report's own margins are already in each object's position
    // through m_origin.
    return QPageLayout(QPageSize(QSizeF(page.paperWidth, page.paperHeight), QPageSize::Millimeter),
                       page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QList<int> allPages(int count)
{
    QList<int> pages;
    for (int i = 0; i < count; ++i)
        pages << i;
    return pages;
}

} // namespace

bool PreparedReport::print(QPrinter *printer) const
{
    // Full-page mode keeps the printer from adding its own margins to the coordinates.
    printer->setFullPage(true);
    printer->setPageLayout(pageLayoutOf(m_page));
    QList<int> pages;
    const QPageRanges ranges = printer->pageRanges();
    for (int i = 0; i < pageCount(); ++i)
        if (ranges.isEmpty() || ranges.contains(i + 1))
            pages << i;
    return paintAll(*printer, pages);
}

bool PreparedReport::exportPdf(const QString &path, QString *error) const
{
    QPdfWriter writer(path);
    // This resolution sets the scale that paintAll applies.
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("ckstock"));
    writer.setPageLayout(pageLayoutOf(m_page));
    if (!paintAll(writer, allPages(pageCount()))) {
        if (error)
            *error = QStringLiteral("无法写入文件：%1").arg(path);
        return false;
    }
    return true;
}

QStringList PreparedReport::pageTexts(int index) const
{
    QList<const PlacedObject *> items;
    // Objects without text, such as lines and rectangles, are skipped.
    for (const PlacedObject &o : m_pages.at(index).objects)
        if (!o.text.isEmpty())
            items << &o;
    // Sorted top to bottom, then left to right; stable, so objects at the same place keep the
    // order they were placed in.
    std::stable_sort(items.begin(), items.end(), [](const PlacedObject *a, const PlacedObject *b) {
        return a->rect.top() != b->rect.top() ? a->rect.top() < b->rect.top() : a->rect.left() < b->rect.left();
    });
    QStringList texts;
    for (const PlacedObject *o : items)
        texts << o->text;
    return texts;
}

} // namespace report
