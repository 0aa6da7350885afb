#include "OrduneKit/capture/PictureNotes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace OrduneKit::PictureNotes {

namespace {

using Size = qsizetype;

quint8 at(const QByteArray &b, Size i) { return static_cast<quint8>(b[i]); }

bool isNoteSegment(quint8 m) { return (m >= 0xE1 && m <= 0xED) || m == 0xEF || m == 0xFE; }

bool standsAlone(quint8 m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD9); }

// The entropy-coded data of a scan, from `start`, up to the next marker that is neither a stuffed
// byte nor a restart marker. Returns the position of the first 0xFF of that marker (fill bytes
// included), or -1 when the data ends first.
Size scanEnd(const QByteArray &b, Size start)
{
    const Size n = b.size();
    Size k = start;
    while (k + 1 < n) {
        // Most of a scan is picture data without 0xFF: jump to the next one.
        const void *ff = std::memchr(b.constData() + k, 0xFF, size_t(n - 1 - k));
        if (!ff)
            return -1;
        k = static_cast<const char *>(ff) - b.constData();
        Size last = k;
        while (last + 1 < n && at(b, last + 1) == 0xFF)
            ++last;
        if (last + 1 >= n)
            return -1;
        const quint8 next = at(b, last + 1);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7))
            k = last + 2;
        else
            return k;
    }
    return -1;
}

// Copies the scans from the picture data at `start` to the end-of-image marker. Between two scans
// (after the first one) segments are walked like those before the first scan, so notes placed
// there are left out too; every other byte is copied as it stands.
std::optional<QByteArray> appendScan(const QByteArray &b, Size start, QByteArray out)
{
    const Size n = b.size();
    Size s = start;
    for (;;) {
        Size p = scanEnd(b, s);
        if (p < 0)
            return std::nullopt;
        // Fill bytes before the marker belong to the marker, not to the scan data.
        Size q = p + 1;
        while (q < n && at(b, q) == 0xFF)
            ++q;
        if (q >= n)
            return std::nullopt;
        out.append(b.constData() + s, p - s);
        const quint8 m = at(b, q);
        if (m == 0xD9) {
            out.append(b.constData() + p, q + 1 - p);
            return out;
        }
        if (standsAlone(m)) {
            out.append(b.constData() + p, q + 1 - p);
            s = q + 1;
            continue;
        }
        if (q + 2 >= n)
            return std::nullopt;
        const Size length = at(b, q + 1) * 256 + at(b, q + 2);
        const Size e = q + 1 + length;
        if (length < 2 || e > n)
            return std::nullopt;
        if (!isNoteSegment(m))
            out.append(b.constData() + p, e - p);
        s = e;
    }
}

} // namespace

std::optional<QByteArray> forSending(const QByteArray &bytes)
{
    if (bytes.size() >= 2 && at(bytes, 0) == 0xFF && at(bytes, 1) == 0xD8)
        return stripJPEG(bytes);
    if (bytes.startsWith(QByteArray::fromRawData(png, sizeof png)))
        return stripPNG(bytes);
    return std::nullopt;
}

std::optional<QByteArray> stripJPEG(const QByteArray &b)
{
    const Size n = b.size();
    QByteArray out;
    out.reserve(n);
    Size p = 0;
    for (;;) {
        if (p + 1 >= n || at(b, p) != 0xFF)
            return std::nullopt;
        Size q = p + 1;
        while (at(b, q) == 0xFF) {
            if (++q >= n)
                return std::nullopt;
        }
        const quint8 m = at(b, q);
        if (standsAlone(m)) {
            out.append(b.constData() + p, q + 1 - p);
            if (m == 0xD9)
                return out;
            p = q + 1;
            continue;
        }
        if (q + 2 >= n)
            return std::nullopt;
        const Size length = at(b, q + 1) * 256 + at(b, q + 2);
        const Size e = q + 1 + length;
        if (length < 2 || e > n)
            return std::nullopt;
        if (m == 0xDA) {
            out.append(b.constData() + p, e - p);
            return appendScan(b, e, std::move(out));
        }
        if (!isNoteSegment(m))
            out.append(b.constData() + p, e - p);
        p = e;
    }
}

std::optional<QByteArray> stripPNG(const QByteArray &b)
{
    static const std::array<QByteArray, 5> dropped = {QByteArrayLiteral("tEXt"), QByteArrayLiteral("zTXt"),
                                                      QByteArrayLiteral("iTXt"), QByteArrayLiteral("tIME"),
                                                      QByteArrayLiteral("eXIf")};
    const Size n = b.size();
    QByteArray out(png, sizeof png);
    out.reserve(n);
    Size p = sizeof png;
    for (;;) {
        if (p + 12 > n)
            return std::nullopt;
        const quint64 length = (quint64(at(b, p)) << 24) | (quint64(at(b, p + 1)) << 16)
                               | (quint64(at(b, p + 2)) << 8) | quint64(at(b, p + 3));
        if (length > quint64(n - p - 12))
            return std::nullopt;
        const Size e = p + 12 + Size(length);
        const QByteArray type = b.mid(p + 4, 4);
        if (std::find(dropped.begin(), dropped.end(), type) == dropped.end())
            out.append(b.constData() + p, e - p);
        if (type == "IEND")
            return out;
        p = e;
    }
}

} // namespace OrduneKit::PictureNotes
