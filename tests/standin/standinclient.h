#pragma once

#include "standin/standinamp.h"
#include "usb/hidbackend.h"

#include <QByteArray>

#include <memory>

// Talks raw packets to a stand-in amplifier through the transport seam, the way the
// program's transfer engine does, built on the stand-in's own packet code.
class StandinClient
{
public:
    explicit StandinClient(std::unique_ptr<HidConnection> connection) : m_conn(std::move(connection)) {}

    bool isOpen() const { return m_conn != nullptr; }
    HidConnection* connection() const { return m_conn.get(); }

    // Writes one request report; returns the write's result.
    int send(quint32 command, const QByteArray& payload = QByteArray());
    // One report as read (empty on time-out or error; `result` gets readTimeout's value).
    QByteArray read(int ms = 1000, int* result = nullptr);
    // send + read; the reply must be a valid packet of the same command, else empty.
    QByteArray transact(quint32 command, const QByteArray& payload = QByteArray(), int ms = 1000);
    // The reply's payload of transact (empty when there was none).
    QByteArray ask(quint32 command, const QByteArray& payload = QByteArray(), int ms = 1000);

    // A chunked read of `bytes` bytes, 10 words per request; empty on any failure.
    // `chunks` counts the requests.
    QByteArray readChunked(quint32 command, int bytes, int* chunks = nullptr);
    // A chunked write; `maxWords` per chunk, with the total in payload word 10 when
    // `withTotal`. False when a chunk is not acknowledged with its offset and count.
    bool writeChunked(quint32 command, const QByteArray& data, int maxWords = 10, bool withTotal = false);

private:
    std::unique_ptr<HidConnection> m_conn;
    quint32 m_seq = 1;
};
