/*
 * Converts report templates to and from their XML form, and holds small helpers for pages, bands
 * and dataset names. toXml writes a versioned root element, then one page element, then one band
 * element per band. Each band holds one element per object; the object's kind is the tag and its
 * text is the character data. fromXml walks the same shape with a stream reader, reading
 * attributes through Attrs and enum names through valueOf. A malformed number, an unknown name or
 * an unexpected element therefore throws TemplateError instead of reading as a default, and the
 * paper and margins must leave a printable area.
 */
#include "ReportTemplate.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace report {

namespace {

// The reader requires this root tag before anything else; a document with any other root is
// refused as not a template.
const char *const kRoot = "ckreport";
// This is the highest version fromXml accepts and the one toXml writes; a version below 1 or above
// this one is refused.
constexpr int kFormatVersion = 1;

// Maps each enum to its XML names by position: an index in the list is the enum's integer value,
// so each list must keep the enum's declaration order; for HAlign, "center" is index 1, which is
// HAlign::Center.
template <typename E>
struct Names;
template <>
struct Names<ObjectKind> {
    static QStringList list() { return {"text", "line", "rect", "barcode"}; }
};
template <>
struct Names<HAlign> {
    static QStringList list() { return {"left", "center", "right"}; }
};
template <>
struct Names<VAlign> {
    static QStringList list() { return {"top", "center", "bottom"}; }
};
template <>
struct Names<BarcodeType> {
    static QStringList list() { return {"code128", "qrcode", "ean13"}; }
};
template <>
struct Names<BandType> {
    static QStringList list()
    {
        return {"reportTitle", "pageHeader", "masterData", "detailHeader", "detailData", "summary", "pageFooter"};
    }
};

// Looks the name up by the enum's integer value; for example, BandType::Summary is 5, which gives
// "summary".
template <typename E>
QString nameOf(E value)
{
    return Names<E>::list().at(static_cast<int>(value));
}

// Reverse of nameOf. Matching is exact and case-sensitive, so "Left" is refused; what names the
// kind of value in the error message.
template <typename E>
E valueOf(const QString &name, const QString &what)
{
    const int i = Names<E>::list().indexOf(name);
    if (i < 0)
        throw TemplateError(QStringLiteral("报表模板无效：%1 \"%2\" 不可识别。").arg(what, name));
    return static_cast<E>(i);
}

// Writes up to ten significant digits in the shortest form, so 20.0 gives "20" and 12.5 gives
// "12.5".
QString num(double v) { return QString::number(v, 'g', 10); }
// Booleans are stored as "1" or "0", and Attrs::boolean reads only "1" as true.
QString flag(bool v) { return v ? QStringLiteral("1") : QStringLiteral("0"); }
// An invalid colour is written as an empty attribute, which Attrs::color reads back as invalid, so
// "no fill" survives a round trip; opaque colours use #rrggbb and translucent ones #aarrggbb.
QString colour(const QColor &c)
{
    if (!c.isValid())
        return {};
    return c.alpha() == 255 ? c.name(QColor::HexRgb) : c.name(QColor::HexArgb);
}

// Attribute access that rejects malformed numbers instead of reading them as 0.
class Attrs
{
public:
    // Holds only a reference, so the attributes must outlive this object; that is why every caller
    // first copies r.attributes() into a named local.
    explicit Attrs(const QXmlStreamAttributes &a) : m_a(a) {}
    // The fallback applies only when the attribute is absent; a present but empty attribute yields
    // the empty string.
    QString text(const char *name, const QString &fallback = {}) const
    {
        const QString key = QLatin1String(name);
        return m_a.hasAttribute(key) ? m_a.value(key).toString() : fallback;
    }
    double number(const char *name, double fallback) const
    {
        const QString t = text(name);
        // An absent or empty attribute takes the fallback; any other value must parse completely,
        // so "12px" throws rather than becoming 0.
        if (t.isEmpty())
            return fallback;
        bool ok = false;
        const double v = t.toDouble(&ok);
        if (!ok)
            throw TemplateError(
                QStringLiteral("报表模板无效：属性 %1 的值 \"%2\" 不是数字。").arg(QLatin1String(name), t));
        return v;
    }
    bool boolean(const char *name, bool fallback) const
    {
        const QString t = text(name);
        // Any non-empty value other than "1", such as "true", reads as false.
        return t.isEmpty() ? fallback : t == QLatin1String("1");
    }
    QColor color(const char *name, const QColor &fallback) const
    {
        // Three cases: an absent attribute takes the fallback, an empty one means an invalid
        // colour (no fill), and anything else must parse as a colour or the read fails.
        if (!m_a.hasAttribute(QLatin1String(name)))
            return fallback;
        const QString t = text(name);
        if (t.isEmpty())
            return {};
        const QColor c = QColor::fromString(t);
        if (!c.isValid())
            throw TemplateError(QStringLiteral("报表模板无效：颜色 \"%1\" 不可识别。").arg(t));
        return c;
    }

private:
    const QXmlStreamAttributes &m_a;
};

// Writes every attribute that readObject reads back. field is written only when set, and
// barcodeType only for barcodes.
void writeObject(QXmlStreamWriter &w, const ReportObject &o)
{
    w.writeStartElement(nameOf(o.kind));
    w.writeAttribute("name", o.name);
    w.writeAttribute("left", num(o.rect.left()));
    w.writeAttribute("top", num(o.rect.top()));
    w.writeAttribute("width", num(o.rect.width()));
    w.writeAttribute("height", num(o.rect.height()));
    w.writeAttribute("centerInBand", flag(o.centerInBand));
    if (!o.field.isEmpty())
        w.writeAttribute("field", o.field);
    w.writeAttribute("fontFamily", o.font.family);
    w.writeAttribute("fontSize", num(o.font.pointSize));
    w.writeAttribute("bold", flag(o.font.bold));
    w.writeAttribute("italic", flag(o.font.italic));
    w.writeAttribute("underline", flag(o.font.underline));
    w.writeAttribute("hAlign", nameOf(o.hAlign));
    w.writeAttribute("vAlign", nameOf(o.vAlign));
    w.writeAttribute("wordWrap", flag(o.wordWrap));
    w.writeAttribute("frame", QString::number(o.frame));
    w.writeAttribute("frameWidth", num(o.frameWidth));
    w.writeAttribute("frameColor", colour(o.frameColor));
    w.writeAttribute("fill", colour(o.fill));
    w.writeAttribute("textColor", colour(o.textColor));
    w.writeAttribute("format", o.displayFormat);
    if (o.kind == ObjectKind::Barcode)
        w.writeAttribute("barcodeType", nameOf(o.barcodeType));
    w.writeCharacters(o.text);
    w.writeEndElement();
}

// Expects the reader on an object's start element, whose tag selects the kind. readElementText
// leaves the reader on the matching end element, so readBand's loop can move on.
ReportObject readObject(QXmlStreamReader &r)
{
    ReportObject o;
    o.kind = valueOf<ObjectKind>(r.name().toString(), QStringLiteral("对象"));
    // Kept in a named local because Attrs holds a reference to it.
    const QXmlStreamAttributes attributes = r.attributes();
    const Attrs a(attributes);
    o.name = a.text("name");
    o.rect = QRectF(a.number("left", 0), a.number("top", 0), a.number("width", 0), a.number("height", 0));
    o.centerInBand = a.boolean("centerInBand", false);
    o.field = a.text("field");
    o.font.family = a.text("fontFamily");
    // A zero or negative size falls back to 9 points, the same as an absent one.
    o.font.pointSize = a.number("fontSize", 9);
    if (o.font.pointSize <= 0)
        o.font.pointSize = 9;
    o.font.bold = a.boolean("bold", false);
    o.font.italic = a.boolean("italic", false);
    o.font.underline = a.boolean("underline", false);
    o.hAlign = valueOf<HAlign>(a.text("hAlign", QStringLiteral("left")), QStringLiteral("水平对齐"));
    o.vAlign = valueOf<VAlign>(a.text("vAlign", QStringLiteral("center")), QStringLiteral("垂直对齐"));
    o.wordWrap = a.boolean("wordWrap", false);
    // Keeps only the four FrameSide bits: 31 becomes 15 (all sides), and a fractional 3.7
    // truncates to 3 (left and top).
    o.frame = static_cast<int>(a.number("frame", 0)) & FrameAll;
    o.frameWidth = a.number("frameWidth", 1);
    // An absent frame or text colour defaults to black and an absent fill to none, matching
    // ReportObject's defaults.
    o.frameColor = a.color("frameColor", Qt::black);
    o.fill = a.color("fill", QColor());
    o.textColor = a.color("textColor", Qt::black);
    o.displayFormat = a.text("format");
    if (o.kind == ObjectKind::Barcode)
        o.barcodeType =
            valueOf<BarcodeType>(a.text("barcodeType", QStringLiteral("code128")), QStringLiteral("条码类型"));
    // A child element inside an object puts the reader into an error state; readBand's loop then
    // stops and fromXml reports the error through hasError.
    o.text = r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    return o;
}

// The type attribute is required: an absent one reads as the empty name, which valueOf refuses.
ReportBand readBand(QXmlStreamReader &r)
{
    ReportBand b;
    const QXmlStreamAttributes attributes = r.attributes();
    const Attrs a(attributes);
    b.type = valueOf<BandType>(a.text("type"), QStringLiteral("栏"));
    b.top = a.number("top", 0);
    // Zero height is accepted; only a negative height is refused.
    b.height = a.number("height", 20);
    if (b.height < 0)
        throw TemplateError(QStringLiteral("报表模板无效：栏的高度不能为负数。"));
    b.dataset = a.text("dataset");
    b.linkMaster = a.text("linkMaster");
    b.linkDetail = a.text("linkDetail");
    // Every child element is taken as an object, so a tag that is not an object kind throws in
    // readObject.
    while (r.readNextStartElement())
        b.objects.append(readObject(r));
    return b;
}

} // namespace

QString masterName() { return QStringLiteral("主表"); }
QString detailName() { return QStringLiteral("子表"); }
QString companyName() { return QStringLiteral("企业信息"); }

QSizeF ReportPage::paperSizeMm() const
{
    // Landscape swaps the stored portrait sides, so A4 210×297 becomes 297×210.
    return landscape ? QSizeF(paperHeight, paperWidth) : QSizeF(paperWidth, paperHeight);
}

QSizeF ReportPage::contentSizePx() const
{
    const QSizeF paper = paperSizeMm();
    // Margins come off the oriented paper, and the rest is converted at 96/25.4 pixels per
    // millimetre; A4 portrait with 10 mm margins gives 190×277 mm, about 718.1×1046.9 px.
    return QSizeF((paper.width() - marginLeft - marginRight) * kPxPerMm,
                  (paper.height() - marginTop - marginBottom) * kPxPerMm);
}

// Returns the first band of the given type, or null when there is none; later bands of the same
// type are never found here.
ReportBand *ReportTemplate::band(BandType type)
{
    for (ReportBand &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// The const overload reuses the search above, which only reads the bands.
const ReportBand *ReportTemplate::band(BandType type) const { return const_cast<ReportTemplate *>(this)->band(type); }

// Display names for the designer; a value outside the enum gives an empty string.
QString bandTypeName(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
        return QStringLiteral("报表标题");
    case BandType::PageHeader:
        return QStringLiteral("页眉");
    case BandType::MasterData:
        return QStringLiteral("主数据");
    case BandType::DetailHeader:
        return QStringLiteral("明细表头");
    case BandType::DetailData:
        return QStringLiteral("明细数据");
    case BandType::Summary:
        return QStringLiteral("报表合计");
    case BandType::PageFooter:
        return QStringLiteral("页脚");
    }
    return {};
}

// Master and detail bands are the ones bound to a dataset through ReportBand::dataset.
bool isDataBand(BandType type) { return type == BandType::MasterData || type == BandType::DetailData; }

// The page element is always written first, and bands follow in list order, so reading keeps the
// band order. The dataset and link attributes are written only when set.
QByteArray toXml(const ReportTemplate &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(kRoot);
    w.writeAttribute("version", QString::number(kFormatVersion));
    w.writeStartElement("page");
    w.writeAttribute("paperWidth", num(t.page.paperWidth));
    w.writeAttribute("paperHeight", num(t.page.paperHeight));
    // fromXml treats any orientation other than "landscape" as portrait.
    w.writeAttribute("orientation", t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute("marginLeft", num(t.page.marginLeft));
    w.writeAttribute("marginRight", num(t.page.marginRight));
    w.writeAttribute("marginTop", num(t.page.marginTop));
    w.writeAttribute("marginBottom", num(t.page.marginBottom));
    w.writeEndElement();
    for (const ReportBand &b : t.bands) {
        w.writeStartElement("band");
        w.writeAttribute("type", nameOf(b.type));
        w.writeAttribute("top", num(b.top));
        w.writeAttribute("height", num(b.height));
        if (!b.dataset.isEmpty())
            w.writeAttribute("dataset", b.dataset);
        if (!b.linkMaster.isEmpty())
            w.writeAttribute("linkMaster", b.linkMaster);
        if (!b.linkDetail.isEmpty())
            w.writeAttribute("linkDetail", b.linkDetail);
        for (const ReportObject &o : b.objects)
            writeObject(w, o);
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Parses a whole document; any malformed part throws TemplateError, and no partial template is
// returned.
ReportTemplate fromXml(const QByteArray &xml)
{
    QXmlStreamReader r(xml);
    if (!r.readNextStartElement() || r.name() != QLatin1String(kRoot))
        throw TemplateError(QStringLiteral("文件不是报表模板。"));
    const QXmlStreamAttributes rootAttributes = r.attributes();
    // A missing version reads as 0 and is refused, as is any version newer than kFormatVersion.
    const int version = static_cast<int>(Attrs(rootAttributes).number("version", 0));
    if (version < 1 || version > kFormatVersion)
        throw TemplateError(QStringLiteral("报表模板的版本 %1 不受支持。").arg(version));
    ReportTemplate t;
    while (r.readNextStartElement()) {
        // Without a page element, ReportPage's defaults stay, and they equal the fallbacks below;
        // if the element is repeated, the last one wins.
        if (r.name() == QLatin1String("page")) {
            const QXmlStreamAttributes attributes = r.attributes();
            const Attrs a(attributes);
            t.page.paperWidth = a.number("paperWidth", 210);
            t.page.paperHeight = a.number("paperHeight", 297);
            t.page.landscape = a.text("orientation") == QLatin1String("landscape");
            t.page.marginLeft = a.number("marginLeft", 10);
            t.page.marginRight = a.number("marginRight", 10);
            t.page.marginTop = a.number("marginTop", 10);
            t.page.marginBottom = a.number("marginBottom", 10);
            // The page has no children, so the rest of its element is skipped to reach the next
            // sibling.
            r.skipCurrentElement();
        } else if (r.name() == QLatin1String("band")) {
            t.bands.append(readBand(r));
        } else {
            throw TemplateError(QStringLiteral("报表模板无效：元素 <%1> 不可识别。").arg(r.name().toString()));
        }
    }
    // readNextStartElement returns false on an XML error as well as at the end, so the error is
    // checked here and reported with its line.
    if (r.hasError())
        throw TemplateError(QStringLiteral("报表模板无效：%1（第 %2 行）").arg(r.errorString()).arg(r.lineNumber()));
    // This is checked against the oriented paper after reading: 10 mm margins on paper 15 mm wide
    // leave -5 mm, so the template is refused.
    const QSizeF content = t.page.contentSizePx();
    if (t.page.paperWidth <= 0 || t.page.paperHeight <= 0 || content.width() <= 0 || content.height() <= 0)
        throw TemplateError(QStringLiteral("报表模板无效：纸张或页边距不正确。"));
    return t;
}

} // namespace report
