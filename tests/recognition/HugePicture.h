#pragma once
// A real, complete PNG of width x height white pixels at one bit per pixel:
// small as a file (it compresses to about 1/1000), enormous when decoded.

#include <QByteArray>
#include <QtEndian>
#include <zlib.h>

#include <vector>

inline QByteArray hugePng(quint32 width, quint32 height) {
    auto chunk = [](QByteArray& png, const char* type, const QByteArray& data) {
        QByteArray body(type, 4);
        body.append(data);
        png.append(char(data.size() >> 24)).append(char(data.size() >> 16)).append(char(data.size() >> 8)).append(char(data.size()));
        png.append(body);
        const quint32 crc = crc32(0, reinterpret_cast<const Bytef*>(body.constData()), static_cast<uInt>(body.size()));
        png.append(char(crc >> 24)).append(char(crc >> 16)).append(char(crc >> 8)).append(char(crc));
    };
    QByteArray header(13, '\0');
    qToBigEndian(width, header.data());
    qToBigEndian(height, header.data() + 4);
    header[8] = 1; // bit depth; colour type 0 (grey), no interlace
    // Each row: filter byte 0, then width bits of white.
    std::vector<unsigned char> row(1 + (width + 7) / 8, 0xFF);
    row[0] = 0;
    z_stream z{};
    deflateInit(&z, Z_BEST_SPEED);
    QByteArray compressed;
    std::vector<unsigned char> out(1 << 16);
    for (quint32 y = 0; y < height; ++y) {
        z.next_in = row.data();
        z.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = out.data();
            z.avail_out = static_cast<uInt>(out.size());
            deflate(&z, flush);
            compressed.append(reinterpret_cast<const char*>(out.data()), static_cast<qsizetype>(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", compressed);
    chunk(png, "IEND", {});
    return png;
}
