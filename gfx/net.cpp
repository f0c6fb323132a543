// Messages between machines, on ENet: reliable and ordered on one channel,
// with ENet's own connection and keep-alive, and the layer's own time-out
// and bound on what one address holds. The game above sees machines by a
// small number and messages as bytes; it opens no socket unless it hosts or
// joins.

#include "gfx/gfx.h"
#include "gfx/router.h"

#include <enet/enet.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// ENet's own places for machines, more than the machines served, so that a
// machine that asks to connect is always heard, and let in or told why not.
constexpr int NETSLOTS = 4 * NETMACHINES;

ENetHost* me;                    // this machine's end, hosting or joining; null when alone
ENetPeer* peers[NETMACHINES];    // each machine's peer by its number; null for a free number
bool welcomed[NETMACHINES];      // let in by the game: kept when a place is wanted
enet_uint32 since[NETMACHINES];  // when each machine was connected
enet_uint32 heard[NETMACHINES];  // when anything at all last came from it, or it was connected
std::size_t oversized[NETMACHINES]; // the size of a message too long to gather that it sent, or 0
ENetPeer* waiting;               // a machine connected in a place just made, told of next poll
int waitingnumber;
ENetPacket* held;                // the packet of the last message event, freed at the next poll
bool enetup;
char faultline[200];
char whyline[120];
ENetAddress bound;               // where a host listens: its address, or any; port 0 unless hosting
char addressline[200];

const char* failed(const char* what, const char* name, int port)
{
    std::snprintf(faultline, sizeof faultline, "%s %s:%d", what, name, port);
    return faultline;
}

bool startenet()
{
    if (!enetup && enet_initialize() != 0)
        return false;
    enetup = true;
    return true;
}

int numberat(const ENetAddress& at)
{
    for (int n = 0; n < NETMACHINES; n++)
        if (peers[n] && peers[n]->address.host == at.host && peers[n]->address.port == at.port)
            return n;
    return -1;
}

// Every datagram that comes, before ENet reads it: its machine was heard, and
// a message it begins that is too long to gather is noted, since ENet throws
// such a one away without a word.
int ENET_CALLBACK lookin(ENetHost* host, ENetEvent*)
{
    const int n = numberat(host->receivedAddress);
    if (n < 0)
        return 0;
    heard[n] = enet_time_get();
    const enet_uint8* data = host->receivedData;
    const std::size_t size = host->receivedDataLength;
    if (size < 2)
        return 0;
    const enet_uint16 flags = static_cast<enet_uint16>((data[0] << 8 | data[1]) & ENET_PROTOCOL_HEADER_FLAG_MASK);
    if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED)
        return 0; // no compressor is set: ENet drops it
    std::size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? sizeof(ENetProtocolHeader) : 2;
    while (at + sizeof(ENetProtocolCommandHeader) <= size) {
        const enet_uint8 command = data[at] & ENET_PROTOCOL_COMMAND_MASK;
        if (command >= ENET_PROTOCOL_COMMAND_COUNT)
            break;
        const std::size_t fixed = enet_protocol_command_size(data[at]);
        if (fixed == 0 || at + fixed > size)
            break;
        ENetProtocol c;
        std::memcpy(&c, data + at, fixed);
        std::size_t carried = 0;
        switch (command) {
        case ENET_PROTOCOL_COMMAND_SEND_RELIABLE: carried = ENET_NET_TO_HOST_16(c.sendReliable.dataLength); break;
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE: carried = ENET_NET_TO_HOST_16(c.sendUnreliable.dataLength); break;
        case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
            carried = ENET_NET_TO_HOST_16(c.sendUnsequenced.dataLength);
            break;
        case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT:
        case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT: {
            carried = ENET_NET_TO_HOST_16(c.sendFragment.dataLength);
            const std::size_t total = ENET_NET_TO_HOST_32(c.sendFragment.totalLength);
            if (total > host->maximumPacketSize)
                oversized[n] = total;
            break;
        }
        default: break;
        }
        at += fixed + carried;
    }
    return 0;
}

ENetHost* makehost(const ENetAddress* address, int slots)
{
    ENetHost* host = enet_host_create(address, static_cast<std::size_t>(slots), 1, 0, 0);
    if (!host)
        return nullptr;
    // A message above the bound is refused by ENet itself while it arrives,
    // before any of it is gathered; the game's own check is then a second line.
    host->maximumPacketSize = NETMESSAGELIMIT;
    host->maximumWaitingData = 4 * NETMESSAGELIMIT;
    // One address may not take every place of ENet's own.
    host->duplicatePeers = static_cast<std::size_t>(slots > 1 ? slots / 2 : 1);
    host->intercept = lookin;
    return host;
}

int numberof(const ENetPeer* peer)
{
    for (int n = 0; n < NETMACHINES; n++)
        if (peers[n] == peer)
            return n;
    return -1;
}

void dropheld()
{
    if (held)
        enet_packet_destroy(held);
    held = nullptr;
}

// ENet's own time-out is only a last stop, well after the game's: the game
// counts a machine lost when nothing at all has come from it.
void settimeouts(ENetPeer* peer) { enet_peer_timeout(peer, 0, 3 * NETTIMEOUTMS, 3 * NETTIMEOUTMS); }

void place(int n, ENetPeer* peer)
{
    peers[n] = peer;
    welcomed[n] = false;
    oversized[n] = 0;
    since[n] = heard[n] = enet_time_get();
    settimeouts(peer);
}

// ENet doubles the wait before each resend of a message, so that on a link
// that loses many datagrams a message can wait half a minute for its next
// try, and the connection fall silent both ways while each end waits. The
// waits are held short instead: a lossy link keeps talking.
void hurryresends()
{
    for (ENetPeer* peer = me->peers; peer < me->peers + me->peerCount; peer++)
        for (ENetListIterator it = enet_list_begin(&peer->sentReliableCommands);
             it != enet_list_end(&peer->sentReliableCommands); it = enet_list_next(it)) {
            ENetOutgoingCommand* c = reinterpret_cast<ENetOutgoingCommand*>(it);
            if (c->roundTripTimeout > static_cast<enet_uint32>(NETRESENDMS))
                c->roundTripTimeout = NETRESENDMS;
        }
}

// A machine from which nothing has come for the time-out, not a message, an
// acknowledgement or a keep-alive: it is lost. A connecting one counts from
// its start.
int silentmachine()
{
    const enet_uint32 now = enet_time_get();
    for (int n = 0; n < NETMACHINES; n++)
        if (peers[n] && now - heard[n] >= static_cast<enet_uint32>(NETTIMEOUTMS))
            return n;
    return -1;
}

// The oldest machine not let in, of address `host` or of any (0), or -1.
int oldeststranger(enet_uint32 host)
{
    int oldest = -1;
    for (int n = 0; n < NETMACHINES; n++)
        if (peers[n] && !welcomed[n] && (host == 0 || peers[n]->address.host == host) &&
            (oldest < 0 || since[n] < since[oldest]))
            oldest = n;
    return oldest;
}

// A machine that connects to the host: a free number, or the place of the
// oldest machine not let in from its own address when that address holds
// its bound, else from any address when every number is taken. Null when it
// is let in at once; else the reason, with `made` the number whose machine
// made room (reported lost first), or -1 when it is turned away.
const char* admit(ENetPeer* peer, int& number, int& made)
{
    made = -1;
    int fromthere = 0, free = -1;
    for (int n = 0; n < NETMACHINES; n++) {
        if (peers[n] && peers[n]->address.host == peer->address.host)
            fromthere++;
        if (!peers[n] && free < 0)
            free = n;
    }
    char address[64] = "?";
    enet_address_get_host_ip(&peer->address, address, sizeof address);
    if (fromthere >= NETPERADDRESS) {
        made = oldeststranger(peer->address.host);
        if (made < 0) {
            std::snprintf(whyline, sizeof whyline, "%s holds %d machines here already", address, NETPERADDRESS);
            return whyline;
        }
    } else if (free < 0) {
        made = oldeststranger(0);
        if (made < 0) {
            std::snprintf(whyline, sizeof whyline, "%s finds every place taken", address);
            return whyline;
        }
    }
    number = made >= 0 ? made : free;
    return made >= 0 ? "it sent no hello, and its place was wanted" : nullptr;
}

} // namespace

namespace {

// The host's addresses, read once as it starts to listen.
void findaddresses()
{
    addressline[0] = '\0';
    const int port = bound.port;
    std::size_t at = static_cast<std::size_t>(std::snprintf(addressline, sizeof addressline, "On this network: --join"));
    int named = 0;
    const auto add = [&](std::uint32_t host) {
        char dotted[INET_ADDRSTRLEN];
        in_addr a{};
        a.s_addr = host;
        if (!inet_ntop(AF_INET, &a, dotted, sizeof dotted) || at >= sizeof addressline)
            return;
        const int n = std::snprintf(addressline + at, sizeof addressline - at, "%s %s:%d", named ? " or" : "",
                                    dotted, port);
        if (n > 0 && at + static_cast<std::size_t>(n) < sizeof addressline) {
            at += static_cast<std::size_t>(n);
            named++;
        } else
            addressline[at] = '\0'; // a name cut short is no use: the ones before stand
    };
    if (bound.host != ENET_HOST_ANY) {
        add(bound.host);
        return;
    }
    // Every address of an interface that is up, the loopback last: it serves
    // only a second window on this machine.
    ifaddrs* all = nullptr;
    if (getifaddrs(&all) == 0) {
        for (int loop = 0; loop < 2; loop++)
            for (const ifaddrs* i = all; i; i = i->ifa_next)
                if (i->ifa_addr && i->ifa_addr->sa_family == AF_INET && (i->ifa_flags & IFF_UP) &&
                    ((i->ifa_flags & IFF_LOOPBACK) != 0) == (loop == 1))
                    add(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        freeifaddrs(all);
    }
    if (named == 0)
        addressline[0] = '\0';
}

} // namespace

const char* nethost(const char* address, int port)
{
    netclose();
    if (!startenet())
        return "the network library cannot start";
    ENetAddress at{};
    at.host = ENET_HOST_ANY;
    at.port = static_cast<enet_uint16>(port);
    if (address && enet_address_set_host(&at, address) != 0)
        return failed("no such address as", address, port);
    me = makehost(&at, NETSLOTS);
    if (!me)
        return failed("cannot listen on", address ? address : "port", port);
    bound = at;
    findaddresses();
    return nullptr;
}

const char* netjoin(const char* address, int port)
{
    netclose();
    if (!startenet())
        return "the network library cannot start";
    ENetAddress at{};
    if (enet_address_set_host(&at, address) != 0)
        return failed("no such host as", address, port);
    at.port = static_cast<enet_uint16>(port);
    me = makehost(nullptr, 1);
    if (!me)
        return "cannot open a network port";
    ENetPeer* host = enet_host_connect(me, &at, 1, 0);
    if (!host) {
        netclose();
        return failed("cannot reach", address, port);
    }
    place(0, host);
    return nullptr;
}

bool netpoll(NetNews& news)
{
    dropheld();
    news = NetNews{};
    if (!me)
        return false;
    if (waiting) {
        place(waitingnumber, waiting);
        waiting = nullptr;
        news = {NetEvent::CONNECTED, waitingnumber, nullptr, 0, nullptr};
        return true;
    }
    hurryresends();
    ENetEvent event;
    for (;;) {
        for (int n = 0; n < NETMACHINES; n++)
            if (peers[n] && oversized[n] != 0) {
                news = {NetEvent::MESSAGE, n, nullptr, oversized[n], nullptr};
                oversized[n] = 0;
                return true;
            }
        if (enet_host_service(me, &event, 0) <= 0)
            break;
        switch (event.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // A joiner's host was numbered 0 at connect.
            if (const int n = numberof(event.peer); n >= 0) {
                news = {NetEvent::CONNECTED, n, nullptr, 0, nullptr};
                return true;
            }
            int n = -1, made = -1;
            const char* why = admit(event.peer, n, made);
            if (made >= 0) {
                // Room made: the machine that made it goes first, the new one next poll.
                enet_peer_reset(peers[made]);
                peers[made] = nullptr;
                waiting = event.peer;
                waitingnumber = n;
                news = {NetEvent::LOST, made, nullptr, 0, why};
                return true;
            }
            if (why) {
                enet_peer_disconnect_now(event.peer, 0);
                news = {NetEvent::TURNEDAWAY, -1, nullptr, 0, why};
                return true;
            }
            place(n, event.peer);
            news = {NetEvent::CONNECTED, n, nullptr, 0, nullptr};
            return true;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            const int n = numberof(event.peer);
            if (n < 0) {
                enet_packet_destroy(event.packet);
                continue;
            }
            held = event.packet;
            news = {NetEvent::MESSAGE, n, held->data, held->dataLength, nullptr};
            return true;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            const int n = numberof(event.peer);
            if (n < 0)
                continue;
            peers[n] = nullptr;
            news = {NetEvent::LOST, n, nullptr, 0, nullptr};
            return true;
        }
        case ENET_EVENT_TYPE_NONE: break;
        }
    }
    if (const int n = silentmachine(); n >= 0) {
        enet_peer_reset(peers[n]);
        peers[n] = nullptr;
        news = {NetEvent::LOST, n, nullptr, 0, nullptr};
        return true;
    }
    return false;
}

void netsend(int machine, const void* data, std::size_t size)
{
    if (!me)
        return;
    for (int n = 0; n < NETMACHINES; n++) {
        if (!peers[n] || (machine != NETALL && machine != n))
            continue;
        ENetPacket* packet = enet_packet_create(data, size, ENET_PACKET_FLAG_RELIABLE);
        if (packet && enet_peer_send(peers[n], 0, packet) != 0)
            enet_packet_destroy(packet);
    }
    // Sent now rather than at the next poll: a frame sooner on the other end.
    enet_host_flush(me);
}

void netwelcome(int machine)
{
    if (machine >= 0 && machine < NETMACHINES && peers[machine])
        welcomed[machine] = true;
}

void netdrop(int machine)
{
    if (!me || machine < 0 || machine >= NETMACHINES || !peers[machine])
        return;
    // What was sent to it still goes, a refusal's reason last; nothing more
    // from it is taken.
    enet_peer_disconnect_later(peers[machine], 0);
    peers[machine] = nullptr;
}

std::size_t netbacklog(int machine)
{
    if (!me || machine < 0 || machine >= NETMACHINES || !peers[machine])
        return 0;
    ENetPeer* peer = peers[machine];
    return enet_list_size(&peer->sentReliableCommands) + enet_list_size(&peer->outgoingCommands);
}

void netclose()
{
    dropheld();
    if (me) {
        // What was sent last goes out before the machines are told goodbye;
        // a short wait lets the goodbyes be acknowledged, so that the others
        // hear of the end at once rather than after the time-out.
        bool any = false;
        for (ENetPeer*& peer : peers)
            if (peer) {
                enet_peer_disconnect_later(peer, 0);
                any = true;
            }
        ENetEvent event;
        for (int waited = 0; any && waited < NETGOODBYEMS; waited += 10) {
            any = false;
            while (enet_host_service(me, &event, 10) > 0)
                if (event.type == ENET_EVENT_TYPE_RECEIVE)
                    enet_packet_destroy(event.packet);
            for (ENetPeer* peer : peers)
                any = any || (peer && peer->state != ENET_PEER_STATE_DISCONNECTED);
        }
        enet_host_destroy(me);
        me = nullptr;
    }
    bound = ENetAddress{};
    for (ENetPeer*& peer : peers)
        peer = nullptr;
    waiting = nullptr;
    // The others have been told; the way in for them goes last.
    routerend();
}

const char* netaddresses() { return me && bound.port != 0 ? addressline : ""; }
