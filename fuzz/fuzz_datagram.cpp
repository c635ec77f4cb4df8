// Fuzz target: the event channel's read handler (every prefix path) and the DNS answer
// reader. The first byte picks the sender: the selected gateway, its master, or a stranger.
#include "base/Messages.h"
#include "link/DeviceList.h"
#include "link/EventChannel.h"
#include "link/GatewayClient.h"

#include <QCoreApplication>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_datagram";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = QCoreApplication::instance() ? nullptr : new QCoreApplication(argc, argv);
    Q_UNUSED(app);
    static DeviceListModel *list = [] {
        auto *l = new DeviceListModel;
        l->add(QStringLiteral("127.0.0.3"), true);
        l->selectText(QStringLiteral("127.0.0.3"));
        return l;
    }();
    static EventChannel *channel = [] {
        Messages::setFallbackSink([](const QString &) {});
        auto *c = new EventChannel(*list);
        c->setMasterAddress(QStringLiteral("127.0.0.2"));
        // The sweep of a "DOMRA" search must never start sending from the fuzzer.
        SweepTiming t;
        t.startDelayMs = 1 << 30;
        c->setSweepTiming(t);
        return c;
    }();
    if (size == 0)
        return 0;
    // The selected gateway's WhoAmI replies would start a port move over HTTP; the
    // master and strangers exercise every other path.
    static const QHostAddress senders[] = {QHostAddress(QStringLiteral("127.0.0.2")), QHostAddress(QStringLiteral("127.0.0.9"))};
    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    channel->handleDatagram(senders[data[0] & 1], bytes);
    channel->endSearch();
    list->selectText(QStringLiteral("127.0.0.3"));
    Link::ParseDnsAnswer(bytes, quint16(bytes.size() >= 2 ? (quint8(bytes[0]) << 8 | quint8(bytes[1])) : 0));
    return 0;
}
