/*
 * Wraps one HidConnection to send request reports built by StandinPacket and read single 64-byte
 * replies. On top of that it layers request and reply, payload-only and chunked read and write.
 * Every send uses m_seq and then increments it, starting at 1. Chunked transfers move 4-byte words
 * with an offset and a count, check that each reply echoes them, and give up at the first mismatch
 * with an empty or false result.
 */
#include "standinclient.h"

using namespace StandinPacket;

int StandinClient::send(quint32 command, const QByteArray& payload)
{
    const QByteArray r = report(m_seq++, command, payload);
    return m_conn->write(reinterpret_cast<const unsigned char*>(r.constData()), std::size_t(r.size()));
}

QByteArray StandinClient::read(int ms, int* result)
{
    unsigned char buf[64] = {};
    const int n = m_conn->readTimeout(buf, sizeof buf, ms);
    if (result)
        *result = n;
    // Only a positive byte count yields data; a time-out (0) or an error (negative) gives an empty
    // array.
    return n > 0 ? QByteArray(reinterpret_cast<const char*>(buf), n) : QByteArray();
}

QByteArray StandinClient::transact(quint32 command, const QByteArray& payload, int ms)
{
    if (send(command, payload) < 0)
        return QByteArray();
    const QByteArray p = read(ms);
    return isValid(p) && StandinPacket::command(p) == command ? p : QByteArray();
}

QByteArray StandinClient::ask(quint32 command, const QByteArray& payload, int ms)
{
    const QByteArray p = transact(command, payload, ms);
    return p.isEmpty() ? QByteArray() : StandinPacket::payload(p);
}

QByteArray StandinClient::readChunked(quint32 command, int bytes, int* chunks)
{
    // The word count is rounded up: 16556 bytes are 4139 words, read 10 at a time in 414 requests,
    // the last carrying 9. qMax makes 0 bytes still ask for one word.
    const int total = qMax(1, (bytes + 3) / 4);
    QByteArray out(total * 4, '\0');
    int done = 0, n = 0;
    while (done < total) {
        const QByteArray pl = ask(command, chunk(quint32(done), 10));
        ++n;
        if (pl.isEmpty() || word(pl, 0) != quint32(done))
            return QByteArray();
        const quint32 count = word(pl, 1);
        // A count of 0 would never advance `done`, and one above what is left would write past
        // `out`, so both end the read.
        if (count < 1 || count > 10 || count > quint32(total - done))
            return QByteArray();
        out.replace(done * 4, int(count) * 4, pl.mid(8, int(count) * 4));
        done += int(count);
    }
    if (chunks)
        *chunks = n;
    // Drops the padding of the last word.
    out.truncate(bytes);
    return out;
}

bool StandinClient::writeChunked(quint32 command, const QByteArray& data, int maxWords, bool withTotal)
{
    QByteArray padded = data;
    // Pads to whole words with zeros, e.g. 1990 bytes become 1992 (498 words).
    padded.resize((data.size() + 3) / 4 * 4, '\0');
    const int total = int(padded.size() / 4);
    int done = 0;
    while (done < total) {
        const int count = qMin(maxWords, total - done);
        QByteArray pl = chunk(quint32(done), quint32(count), padded.mid(done * 4, count * 4));
        if (withTotal)
            setWord(pl, 10, quint32(total));
        const QByteArray ack = ask(command, pl);
        if (ack.isEmpty() || word(ack, 0) != quint32(done) || word(ack, 1) != quint32(count))
            return false;
        done += count;
    }
    return true;
}
