#pragma once

#include "support/PictureBombs.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Files of picture formats that Ordune does not open, each made of its format's first bytes (the
// MNG animation whole), with the sentence every screen says of such a picture.
namespace OtherFormats {

struct Format
{
    const char *name;
    QByteArray bytes;
    QString words;
};

inline QList<Format> all()
{
    const QString opens = QStringLiteral("; Ordune opens JPEG, PNG and HEIF pictures.");
    return {
        {"GIF", QByteArray("GIF89a\x01\x00\x01\x00\x00\x00\x00;", 14),
         QStringLiteral("That picture is a GIF image") + opens},
        {"WebP", QByteArray("RIFF\x24\x00\x00\x00WEBPVP8 \x18\x00\x00\x00", 20),
         QStringLiteral("That picture is a WebP image") + opens},
        {"TIFF", QByteArray("II*\x00\x08\x00\x00\x00\x00\x00", 10),
         QStringLiteral("That picture is a TIFF image") + opens},
        {"MNG", PictureBombs::mng(), QStringLiteral("That picture is an MNG animation") + opens},
    };
}

} // namespace OtherFormats
