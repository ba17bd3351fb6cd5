/*
 * Draws a barcode or QR code into a rectangle with the zint library. The data is encoded as UTF-8,
 * zint lays the symbol out as vector rectangles, and these are scaled into the box and painted
 * with the caller's painter. Linear codes get their text printed underneath. A failure returns a
 * message and draws nothing.
 */
#include "Barcode.h"

#include <QPainter>
#include <memory>
#include <zint.h>

namespace report {

namespace {

int symbology(BarcodeType type)
{
    switch (type) {
    case BarcodeType::Code128:
        return BARCODE_CODE128;
    case BarcodeType::QrCode:
        return BARCODE_QRCODE;
    case BarcodeType::Ean13:
        return BARCODE_EANX;
    }
    return BARCODE_CODE128;
}

struct SymbolDeleter {
    void operator()(zint_symbol *s) const { ZBarcode_Delete(s); }
};

} // namespace

QString drawBarcode(QPainter &painter, const QRectF &rect, BarcodeType type, const QString &data)
{
    if (data.isEmpty())
        return QStringLiteral("条码内容为空");
    // The deleter frees the zint symbol on every return path, the error returns included.
    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol)
        return QStringLiteral("条码库无法初始化");
    symbol->symbology = symbology(type);
    symbol->input_mode = UNICODE_MODE;
    // The human-readable line is drawn by us, at a legible size whatever the box.
    symbol->show_hrt = 0;
    const QByteArray utf8 = data.toUtf8();
    int rc = ZBarcode_Encode(symbol.get(), reinterpret_cast<const unsigned char *>(utf8.constData()),
                             static_cast<int>(utf8.size()));
    // Codes below ZINT_ERROR are only warnings, so the symbol is still laid out; errors skip the
    // layout and return zint's own message.
    if (rc < ZINT_ERROR)
        rc = ZBarcode_Buffer_Vector(symbol.get(), 0);
    if (rc >= ZINT_ERROR || !symbol->vector)
        return QString::fromUtf8(symbol->errtxt);

    const zint_vector &v = *symbol->vector;
    if (v.width <= 0 || v.height <= 0)
        return QStringLiteral("条码无法生成");
    QRectF bars = rect;
    QRectF caption;
    // Only linear codes in a box at least 30 px tall get a text strip of 30% of the height, at
    // most 16 px: a 40 px box gives a 12 px strip, 28 px of bars and 9 px text.
    if (type != BarcodeType::QrCode && rect.height() >= 30) {
        const double strip = qMin(16.0, rect.height() * 0.3);
        bars.setHeight(rect.height() - strip);
        caption = QRectF(rect.left(), bars.bottom(), rect.width(), strip);
    }
    double sx = bars.width() / v.width;
    double sy = bars.height() / v.height;
    QPointF origin = bars.topLeft();
    // Linear codes stretch on each axis to fill the box; a QR code takes the smaller scale so its
    // modules stay square, and is centred in the space left over.
    if (type == BarcodeType::QrCode) {
        sx = sy = qMin(sx, sy);
        origin += QPointF((bars.width() - v.width * sx) / 2, (bars.height() - v.height * sy) / 2);
    }

    painter.save();
    painter.setPen(Qt::NoPen);
    for (const zint_vector_rect *r = v.rectangles; r; r = r->next) {
        painter.setBrush(r->colour == 8 ? Qt::white : Qt::black);
        painter.drawRect(QRectF(origin.x() + r->x * sx, origin.y() + r->y * sy, r->width * sx, r->height * sy));
    }
    if (!caption.isEmpty()) {
        QFont f = painter.font();
        f.setPixelSize(qMax(6, qRound(caption.height() * 0.75)));
        painter.setFont(f);
        painter.setPen(Qt::black);
        painter.drawText(caption, Qt::AlignHCenter | Qt::AlignVCenter, data);
    }
    // Restoring gives the caller back its own pen, brush and font; the empty string returned means
    // the code was drawn.
    painter.restore();
    return {};
}

} // namespace report
