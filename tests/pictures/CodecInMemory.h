#pragma once

#include "pictures/ImageCodec.h"

#include <QBuffer>
#include <QByteArray>
#include <QTemporaryFile>

// The codec writes into devices and reads files; the tests keep both in memory where they can.
namespace CodecInMemory {

// What the codec writes for a page, in memory: empty when encoding fails.
inline QByteArray encodeBytes(const ImageCodec &codec, ImageCodec::PictureType type)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return codec.encodeTo(buffer, type) ? bytes : QByteArray();
}

// The bytes decoded as a file that holds them.
inline bool decodeBytes(ImageCodec &codec, const QByteArray &bytes)
{
    QTemporaryFile file;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return codec.decodeFile(file.fileName());
}

} // namespace CodecInMemory
