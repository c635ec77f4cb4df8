/*
 * Finds gateways on the local network over UDP and turns their datagrams into signals. A search
 * resets the list's selection and seen flags and starts a sweep, which sends "D" to one address
 * per timer tick and then two SSDP requests. Replies arrive in readPending and pass through
 * handleDatagram; handleWhoAmI updates the list, the selection and the shared access data. Only
 * datagrams from the selected gateway or m_master go on as commands, messages or codes. open must
 * succeed before anything can be sent, and search and sweep are tracked separately, so a search
 * may end while its sweep goes on.
 */
#include "link/EventChannel.h"

#include "base/Cp1252.h"
#include "base/IniFile.h"
#include "base/Translate.h"
#include "link/AccessData.h"
#include "link/DeviceList.h"
#include "link/GatewayClient.h"
#include "link/LinkHooks.h"
#include "link/LinkLog.h"

#include <QDateTime>

QList<QHostAddress> Link::SweepTargets(const QHostAddress &address, const QHostAddress &mask)
{
    QList<QHostAddress> out;
    const quint32 a = address.toIPv4Address();
    const quint32 m = mask.toIPv4Address();
    const quint32 a2 = (a >> 8) & 0xFF;
    const quint32 m2 = (m >> 8) & 0xFF;
    const quint32 prefix = a & 0xFFFF0000u;
    for (quint32 c = 0; c <= 255 - m2; ++c) {
        const quint32 third = (c | (a2 & m2)) & 0xFF;
        for (quint32 h = 1; h <= 254; ++h)
            out << QHostAddress(prefix | third << 8 | h);
    }
    return out;
}

namespace {
// The first run of digits after the first occurrence of key; 0 when there is none.
int firstDigitsAfter(const QString &text, const QString &key)
{
    const qsizetype k = text.indexOf(key);
    if (k < 0)
        return 0;
    qsizetype p = k + key.size();
    auto digit = [&text](qsizetype i) { return text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); };
    while (p < text.size() && !digit(p))
        ++p;
    QString digits;
    // Nine digits at most keep the value within int, as 999999999 is below 2147483647; further
    // digits are ignored. "aid,12,acmd,3" gives 12 for "aid,".
    while (p < text.size() && digit(p) && digits.size() < 9)
        digits += text[p++];
    return digits.toInt();
}
}

QByteArray Link::SsdpSearchText()
{
    return "M-SEARCH * HTTP/1.1\r\nST: ssdp:all\r\nMX: 3\r\nMAN: ssdp:discover\r\nHOST: 239.255.255.250:1900\r\n\r\n";
}

EventChannel::EventChannel(DeviceListModel &list, QObject *parent) : QObject(parent), m_list(list)
{
    m_sweepTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_sweepTimer, &QTimer::timeout, this, &EventChannel::sweepStep);
    m_phaseTimer.setSingleShot(true);
    connect(&m_phaseTimer, &QTimer::timeout, this, [this] {
        // One single-shot timer serves all the pauses; m_phase tells which pause has just ended.
        // The order is StartDelay, Sweeping, BeforeSsdp, BetweenSsdp, Idle. While Sweeping,
        // m_sweepTimer drives the work, and sweepStep hands back to this timer. Reaching Idle is
        // what allows the next sweep.
        switch (m_phase) {
        case StartDelay:
            m_phase = Sweeping;
            m_sweepTimer.start(m_timing.paceMs);
            break;
        case BeforeSsdp:
            sendSsdp();
            m_phase = BetweenSsdp;
            m_phaseTimer.start(m_timing.betweenSsdpMs);
            break;
        case BetweenSsdp:
            sendSsdp();
            m_phase = Idle;
            break;
        default:
            m_phase = Idle;
        }
    });
    m_refreshTimer.setInterval(RefreshMs);
    // The search adds the two fixed entries first, so "the list is empty" means: no
    // gateway has been found, and the user has not chosen an entry (such as the cloud).
    connect(&m_refreshTimer, &QTimer::timeout, this, [this] {
        if (!m_list.hasGatewayEntry() && m_list.currentText().isEmpty()) {
            // startSearch returns at once while this flag is set. Starting again also restarts the
            // end timer, so the running search is prolonged.
            m_searching = false; // the refresh starts a new search even while the animation runs
            startSearch();
        }
    });
    m_searchEndTimer.setSingleShot(true);
    m_searchEndTimer.setInterval(SearchTicks * 60);
    connect(&m_searchEndTimer, &QTimer::timeout, this, &EventChannel::endSearch);
    m_keepContactTimer.setInterval(KeepContactMs);
    connect(&m_keepContactTimer, &QTimer::timeout, this, [this] {
        const QString a = selectedAddress();
        if (!a.isEmpty())
            sendHello(a);
    });
    m_reSearchTimer.setSingleShot(true);
    m_reSearchTimer.setInterval(ReSearchMs);
    connect(&m_reSearchTimer, &QTimer::timeout, this, &EventChannel::startSearch);
    connect(&m_socket, &QUdpSocket::readyRead, this, &EventChannel::readPending);

    const QString ssdp = IniFile::harbix().readString(QStringLiteral("Config"), QStringLiteral("SSDP Target")).trimmed();
    HostPort target;
    QHostAddress a;
    // All parts must hold before the target is replaced: a port has to be given and the host must
    // be a literal address, since setAddress resolves no names. Otherwise the target stays as it
    // was.
    if (!ssdp.isEmpty() && Link::ParseHostPort(ssdp, &target) && !target.port.isEmpty() && a.setAddress(target.host))
        setSsdpTarget(a, quint16(target.port.toUInt()));
}

EventChannel::~EventChannel()
{
    // The hook captures this object and must not outlive it. A hook installed by someone else is
    // left in place.
    if (m_ownsSearchHook)
        Link::linkHooks().searchRunning = nullptr;
}

quint16 EventChannel::configuredPort()
{
    bool ok = false;
    const uint p = qEnvironmentVariable("HARBIX_UDP_PORT").toUInt(&ok);
    // Text that is no number, 0 and values above 65535, such as "70000", fall back to the default
    // port.
    return ok && p > 0 && p < 65536 ? quint16(p) : quint16(DefaultPort);
}

bool EventChannel::open(quint16 port, bool initialSweep)
{
    if (port == 0)
        port = configuredPort();
    const QHostAddress bindTo = NetworkGuard::listenAddress();
    if (!m_socket.bind(bindTo, port, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        m_error = m_socket.errorString();
        LinkLog::append(QStringLiteral("UDP: port %1 could not be opened: %2").arg(port).arg(m_error));
        return false;
    }
    // Read back from the socket, as this is the port really bound. It is also the destination port
    // of each "D", so gateways are addressed on the same port number this side listens on.
    m_port = m_socket.localPort();
    // RequireDevice stays quiet while this channel searches, unless a window decides.
    if (!Link::linkHooks().searchRunning) {
        Link::linkHooks().searchRunning = [this] { return m_searching; };
        m_ownsSearchHook = true;
    }
    // Started only once the socket is bound; a failed open leaves no hook and no running timer
    // behind.
    m_keepContactTimer.start();
    if (initialSweep)
        startSweep();
    return true;
}

bool EventChannel::isOpen() const
{
    return m_socket.state() == QAbstractSocket::BoundState;
}

void EventChannel::setSsdpTarget(const QHostAddress &address, quint16 port)
{
    m_ssdpAddress = address;
    m_ssdpPort = port;
}

void EventChannel::startSearch()
{
    if (m_searching)
        return;
    ++m_searchesStarted;
    m_list.ensureSpecialEntries();
    // Set before clearSelection, whose signal may reach listeners that ask whether a search is
    // running.
    m_searching = true;
    m_list.clearSelection();
    m_list.clearSeen();
    startSweep();
    m_refreshTimer.start();
    m_searchEndTimer.start();
    emit searchStarted();
}

void EventChannel::endSearch()
{
    // The timers stop even when no search is marked as running. The sweep has its own timers and
    // carries on, so late replies are still handled.
    m_refreshTimer.stop();
    m_searchEndTimer.stop();
    if (!m_searching)
        return;
    m_searching = false;
    emit searchFinished();
}

void EventChannel::startSweep()
{
    // One sweep at a time; a search while one runs is covered by it.
    if (m_phase != Idle)
        return;
    ++m_sweepsStarted;
    m_targets.clear();
    // An inventory set on this object takes the place of the adapters found on the system. Each
    // adapter adds its own range, so two adapters in one network have their addresses swept twice.
    const QList<NetworkGuard::Adapter> adapters = m_inventory.isEmpty() ? NetworkGuard::adapterInventory() : m_inventory;
    for (const NetworkGuard::Adapter &ad : adapters)
        m_targets << Link::SweepTargets(ad.address, ad.netmask);
    m_next = 0;
    m_phase = StartDelay;
    m_phaseTimer.start(m_timing.startDelayMs);
}

void EventChannel::sweepStep()
{
    // One address per tick keeps the event loop free and spreads the traffic. With 254 targets,
    // the 255th tick finds the list used up and moves on to the SSDP phase.
    if (m_next < m_targets.size()) {
        // A datagram that cannot be sent (unroutable address) is ignored.
        send("D", m_targets.at(m_next), m_port);
        ++m_next;
        return;
    }
    m_sweepTimer.stop();
    m_phase = BeforeSsdp;
    m_phaseTimer.start(m_timing.beforeSsdpMs);
}

void EventChannel::sendSsdp()
{
    send(Link::SsdpSearchText(), m_ssdpAddress, m_ssdpPort);
}

qint64 EventChannel::send(const QByteArray &data, const QHostAddress &to, quint16 port)
{
    // Timers may fire while the socket is not bound; the datagram is then dropped and -1 returned.
    if (!isOpen())
        return -1;
    return NetworkGuard::writeDatagram(m_socket, data, to, port);
}

void EventChannel::sendHello(const QString &address)
{
    QHostAddress a;
    // An empty or unreadable address is refused here, so callers may pass the selected address
    // unchecked even when no gateway is selected.
    if (a.setAddress(address))
        send("D", a, m_port);
}

void EventChannel::readPending()
{
    // Everything waiting is read in one go, because readyRead is not raised again while a datagram
    // is left unread.
    while (m_socket.hasPendingDatagrams()) {
        QHostAddress from;
        quint16 fromPort = 0;
        // The size is -1 when it cannot be determined; the lower bound turns that into an empty
        // buffer.
        const qint64 size = qBound<qint64>(0, m_socket.pendingDatagramSize(), qint64(65536));
        QByteArray buf(size, '\0');
        const qint64 n = m_socket.readDatagram(buf.data(), buf.size(), &from, &fromPort);
        if (n < 0)
            continue;
        // Cuts the buffer to the bytes received, so that no zero padding reaches the text
        // comparisons.
        buf.resize(n);
        handleDatagram(from, buf);
    }
}

QString EventChannel::senderText(const QHostAddress &a) const
{
    bool ok = false;
    const quint32 v4 = a.toIPv4Address(&ok);
    return ok ? QHostAddress(v4).toString() : a.toString();
}

QString EventChannel::selectedAddress() const
{
    return m_list.selectedAddress();
}

void EventChannel::handleDatagram(const QHostAddress &senderAddr, const QByteArray &bytes)
{
    // Plain 8-bit text, byte for byte (the gateway's single-byte code page).
    QString text = Cp1252::toUnicode(bytes);
    const QString sender = senderText(senderAddr);

    // Must match the whole datagram. It is handled before logging and before the sender is
    // compared with the selection.
    if (text == QLatin1String("DOMRA")) {
        startSearch();
        return;
    }
    if (LinkLog::active())
        LinkLog::append(QStringLiteral("UDP from ") + sender + QStringLiteral(" at ")
                        + QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" -> ")
                        + Link::MaskWhoAmI(text) + QStringLiteral("\r\n"));

    // Runs before the selection is read below, because it may select this very sender; its first
    // reply then already counts as coming from our gateway.
    handleWhoAmI(senderAddr, text);
    emit datagramReceived(senderAddr, text);

    const QString selected = selectedAddress();
    const bool fromOurs = !sender.isEmpty()
        && ((!selected.isEmpty() && sender == selected) || (!m_master.isEmpty() && sender == m_master));

    if (text.contains(QLatin1String("typ,pc,")) && fromOurs)
        emit pcCommand(firstDigitsAfter(text, QStringLiteral("aid,")), firstDigitsAfter(text, QStringLiteral("acmd,")));
    if (!fromOurs)
        return;

    // mid(3) keeps the colon: "dbg: abc" received at 12:30:05 is reported as "12:30:05: abc".
    if (text.startsWith(QLatin1String("dbg: ")))
        emit debugLine(QDateTime::currentDateTime().toString(QStringLiteral("HH:mm:ss")) + text.mid(3));
    else
        emit firmwareMessage(text);

    // Done after the message signals, which carry the text as received; the codes below go out
    // without the trailing comma.
    if (text.endsWith(QLatin1Char(',')))
        text.chop(1);

    if (text.startsWith(QLatin1String("ir=")))
        emit learnedCode(QStringLiteral("ir"), text.mid(3));
    else if (text.startsWith(QLatin1String("433=")))
        emit learnedCode(QStringLiteral("433"), text.mid(4));
    else if (text.startsWith(QLatin1String("868=")))
        emit learnedCode(QStringLiteral("868"), text.mid(4));
    else if (text.startsWith(QLatin1String("hmraw="))) {
        // Passed on with its prefix, and finished here: a raw frame is not tried as a sender code,
        // while the other kinds are.
        emit homematicFrame(text);
        return;
    } else if (text.startsWith(QLatin1String("ircheck=")))
        emit irCheck(text.mid(8));

    if (m_senderPaused)
        return;
    if (const auto code = Link::ReadSenderCode(text))
        emit senderCode(*code);
}

void EventChannel::handleWhoAmI(const QHostAddress &senderAddr, const QString &text)
{
    if (!text.contains(QLatin1String("WhoAmI")))
        return;
    const QString sender = senderText(senderAddr);
    const WhoAmIReply reply = Link::ReadWhoAmI(text);

    // A sender already listed is marked as seen whatever its reply names; an unknown one is added
    // only when the reply names a Domora.
    if (m_list.contains(sender)) {
        m_list.setSeen(sender, true);
    } else if (reply.namesDomora()) {
        m_list.add(sender, true);
        emit gatewayFound(sender);
    }

    // While the user types a manual entry the reply must not replace the typed text.
    if (!m_list.editing()) {
        const IniFile ini(m_iniPath.isEmpty() ? IniFile::harbix().path() : m_iniPath);
        const QString last = DeviceListModel::lastDevice(ini);
        // The stored device wins over another current selection as soon as the list holds it.
        // Comparing first avoids a needless selection signal for each further reply.
        if (!last.isEmpty() && m_list.contains(last) && m_list.currentText() != last)
            m_list.selectText(last);
        // Row 0 is normally a gateway, as addresses start with a digit and sort before letters.
        if (m_list.currentText().isEmpty() && m_list.rowCount() > 0)
            m_list.select(0);
    }

    emit selectedEntryShown(m_list.currentText());

    if (m_list.rowCount() > 0)
        endSearch();

    // From here on only the selected gateway counts; another one's reply would overwrite the
    // access data in use.
    if (sender != selectedAddress())
        return;
    // Taken over before the port command below, which needs the credentials and the port the
    // gateway has just reported.
    const AccessData access = updateAccess(reply.login, reply.password, reply.port);
    emit selectedGatewayReply(reply);

    if (reply.port && *reply.port != QLatin1String("80")) {
        Link::ShowLinkMessage(Translate(QStringLiteral("Ab dieser Version wird nur noch Port 80 unterstützt! Der Domora wird nun auf diesen Port umgestellt.")));
        SendControl(GatewayTarget{m_list.currentText(), access}, QStringLiteral("HTTPPORT=80&SAVECONF&CONNECT"), true);
        // The gateway is about to change its port, so a new search follows after a delay to find
        // it again.
        m_reSearchTimer.start();
        emit portMoved();
    }

    if (m_firmwareSucceeded) {
        // Cleared first, so that one successful firmware transfer leads to one suggestion, not one
        // per reply.
        m_firmwareSucceeded = false;
        emit retransferSuggested();
    }
}

AccessData EventChannel::updateAccess(const std::optional<QString> &login, const std::optional<QString> &password,
                                      const std::optional<QString> &port)
{
    AccessData access = CurrentAccess::get();
    // An unset part keeps its stored value, while a set but empty one overwrites it.
    if (login)
        access.login = *login;
    if (password)
        access.password = *password;
    if (port)
        access.port = *port;
    const bool changed = access != CurrentAccess::get();
    // Stored before the signal, so that listeners calling CurrentAccess::get() see the new data.
    CurrentAccess::set(access);
    if (changed)
        emit accessDataChanged();
    return access;
}

void EventChannel::selectEntry(const QString &text)
{
    if (!m_list.selectText(text))
        return;
    IniFile ini(m_iniPath.isEmpty() ? IniFile::harbix().path() : m_iniPath);
    // The cloud caption is stored like an address, so a later WhoAmI reply can restore the cloud
    // choice too.
    DeviceListModel::storeLastDevice(ini, text);
    if (text == DeviceListModel::cloudCaption()) {
        emit cloudSelected(true);
        // The cloud has no LAN address, so neither a hello nor a status request follows.
        return;
    }
    emit cloudSelected(false);
    const QString a = selectedAddress();
    sendHello(a);
    emit selectedEntryShown(text);
    emit statusReadRequested(a, true);
}

void EventChannel::chooseManualEntry()
{
    endSearch();
    m_list.clearSelection();
    m_list.removeSpecialEntries();
    // Must come last: clearSelection ends editing, and this starts it again with an empty text.
    // While editing is on, replies leave the typed text alone.
    m_list.setEditText(QString());
}

bool EventChannel::acceptKey(QChar key)
{
    if (Link::IsRefusedDeviceKey(key))
        return false;
    m_refreshTimer.stop();
    endSearch();
    return true;
}

bool EventChannel::confirmManualEntry(const QString &text)
{
    // A text with a blank, such as a caption, is no typed address; parsing is skipped and the
    // list's current text is used below.
    if (!text.contains(QLatin1Char(' '))) {
        const ManualEntry e = Link::ParseManualEntry(text);
        updateAccess(e.login, e.password, e.port);
        QString address;
        QHostAddress literal;
        // A dotted address needs no name lookup; an IPv6 literal has no dotted address to
        // look up (it is shown whole in the message).
        if (literal.setAddress(e.host)) {
            if (literal.protocol() == QAbstractSocket::IPv4Protocol)
                address = literal.toString();
        } else {
            address = ResolveByPublicDns(e.host);
        }
        if (address.isEmpty()) {
            Link::ShowLinkMessage(Translate(QStringLiteral("Die Adresse konnte nicht ermittelt werden!")) + QStringLiteral(" [")
                            + e.host + QLatin1Char(']'));
            return false;
        }
        // The entry must exist before selectText can find it. Selecting it also ends editing, and
        // an address already listed is not added twice.
        m_list.add(address, false);
        m_list.selectText(address);
        // The confirmed entry is the user's choice: the next reply must not switch back to
        // an older "Last Device".
        IniFile ini(m_iniPath.isEmpty() ? IniFile::harbix().path() : m_iniPath);
        DeviceListModel::storeLastDevice(ini, address);
    }
    const QString a = selectedAddress();
    sendHello(a);
    emit selectedEntryShown(m_list.currentText());
    emit statusReadRequested(a, false);
    return true;
}
