/*
 * Builds and reads little-endian 32-bit payload words for the device tests. Each word is either a
 * signed integer or a float, so expected packets can be written out by value instead of as raw
 * bytes.
 */
#pragma once

#include <QByteArray>
#include <QtEndian>

#include <cstring>
#include <initializer_list>
#include <variant>

// Little-endian payload builder for expected bytes: W{I(3), F(-1.5f), ...}.
namespace Bytes {

struct I { qint32 v; };
struct F { float v; };
using Word = std::variant<I, F>;

inline QByteArray words(std::initializer_list<Word> ws, int size = -1)
{
    QByteArray b;
    for (const Word& w : ws) {
        char buf[4];
        if (std::holds_alternative<I>(w))
            qToLittleEndian<qint32>(std::get<I>(w).v, buf);
        else
            qToLittleEndian<float>(std::get<F>(w).v, buf);
        b.append(buf, 4);
    }
    // Pads with zero bytes up to size. A smaller size, or the default -1, leaves the payload as
    // built and never cuts it.
    if (size > b.size())
        b.append(QByteArray(size - b.size(), '\0'));
    return b;
}

// Each reader and writer touches four bytes at off, so off + 4 must lie within b.
inline float f32At(const QByteArray& b, int off) { return qFromLittleEndian<float>(b.constData() + off); }
inline qint32 i32At(const QByteArray& b, int off) { return qFromLittleEndian<qint32>(b.constData() + off); }
inline void putF32(QByteArray& b, int off, float v) { qToLittleEndian<float>(v, b.data() + off); }
inline void putI32(QByteArray& b, int off, qint32 v) { qToLittleEndian<qint32>(v, b.data() + off); }

} // namespace Bytes
