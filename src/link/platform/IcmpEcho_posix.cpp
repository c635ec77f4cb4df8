/*
 * Sends one ICMP echo request and waits for the matching reply until the deadline. Unavailable
 * means that no socket could be opened; a failed send counts as NoAnswer.
 */
#include "link/platform/IcmpEcho.h"

#include <QDeadlineTimer>
#include <QRandomGenerator>
#include <QtGlobal>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// Adds the data as big-endian 16-bit words and inverts the sum. For id 0x1234 the words 0x0800, 0,
// 0x1234 and 1 add up to 0x1A35, giving 0xE5CA.
quint16 icmpChecksum(const unsigned char *data, size_t len)
{
    quint32 sum = 0;
    for (size_t i = 0; i + 1 < len; i += 2)
        sum += quint32(data[i] << 8 | data[i + 1]);
    if (len & 1)
        sum += quint32(data[len - 1] << 8);
    // Adds the carries back in until the sum fits 16 bits.
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return quint16(~sum);
}
}

IcmpEchoResult SendIcmpEcho(std::uint32_t ipv4, int timeoutMs)
{
    // An unprivileged ICMP socket where the system allows one, else a raw socket (root).
    bool raw = false;
    int fd = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_ICMP);
    if (fd < 0) {
        fd = ::socket(AF_INET, SOCK_RAW, IPPROTO_ICMP);
        raw = true;
    }
    if (fd < 0)
        return IcmpEchoResult::Unavailable;
    const quint16 id = quint16(QRandomGenerator::global()->generate());
    // The checksum bytes must be zero while the sum is formed; they are filled in afterwards.
    unsigned char pkt[8] = {8, 0, 0, 0, quint8(id >> 8), quint8(id), 0, 1};
    const quint16 sum = icmpChecksum(pkt, sizeof pkt);
    pkt[2] = quint8(sum >> 8);
    pkt[3] = quint8(sum);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(ipv4);
    if (::sendto(fd, pkt, sizeof pkt, 0, reinterpret_cast<sockaddr *>(&sa), sizeof sa) < 0) {
        ::close(fd);
        return IcmpEchoResult::NoAnswer;
    }
    QDeadlineTimer deadline(timeoutMs);
    IcmpEchoResult result = IcmpEchoResult::NoAnswer;
    while (!deadline.hasExpired()) {
        pollfd p{fd, POLLIN, 0};
        // Waits for the time left, at least 1 ms; a timeout or an error ends the wait with
        // NoAnswer.
        if (::poll(&p, 1, int(qMax<qint64>(1, deadline.remainingTime()))) <= 0)
            break;
        unsigned char buf[128];
        sockaddr_in from{};
        socklen_t flen = sizeof from;
        const ssize_t n = ::recvfrom(fd, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&from), &flen);
        // Packets from other hosts are skipped without extending the deadline.
        if (n <= 0 || from.sin_addr.s_addr != sa.sin_addr.s_addr)
            continue;
        size_t off = 0;
        if (raw) {
            // A raw socket delivers the IP header too. Its low four bits give the length in 32-bit
            // words: 0x45 means 5 * 4 = 20 bytes.
            off = size_t(buf[0] & 0x0F) * 4;
            if (size_t(n) < off + 8)
                continue;
            if (buf[off] != 0 || (quint16(buf[off + 4] << 8 | buf[off + 5]) != id))
                continue; // our own request on loopback, or someone else's echo
        } else if (n < 8 || buf[0] != 0) {
            // The id is not compared here, because the system may replace it on a datagram socket.
            continue;
        }
        result = IcmpEchoResult::Answered;
        break;
    }
    ::close(fd);
    return result;
}
