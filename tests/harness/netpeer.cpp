// A machine for the network scenarios that is not the game: it joins a host,
// or hosts, through the game's own network layer and message writer, sends
// what it is told, good or hostile, and prints on standard output what it
// hears, one line an event:
//
//   wiznetpeer join HOST:PORT STEP...      wiznetpeer host PORT STEP...
//   wiznetpeer huge HOST:PORT BYTES MS
//
// The last joins on ENet alone, without the game's bound on what it sends,
// sends one message of BYTES bytes, and listens until it is cut off (status
// 0) or MS milliseconds have gone (status 3). A machine that cannot connect
// within 20 s prints "unreached" and ends with status 4.
//
// Steps, run in order once connected (a host: once a machine has joined):
//   hello V          a hello of protocol version V
//   watch V          a watcher's hello of protocol version V
//   sealed V HEX     a hello of protocol version V with the seat's secret HEX
//   raw HEX          these bytes as one message
//   junk N           N bytes of junk as one message
//   propose N KIND WAY   a move as move number N (KIND 1 begin .. 4 pass)
//   hashed T HASH    the state's hash after hand-over T
//   differs T        a difference claimed at hand-over T
//   vanish           an end at once, without a goodbye, as a killed machine's
//   flood N          N hashes of hand-overs still to come, in one go
//   refuse V         a host's refusal naming version V
//   wait MS          listen for MS milliseconds
//   moves N MS       listen until N numbered moves have come from the host;
//                    status 3 if they have not within MS milliseconds
//   untillost MS     listen until the other machine goes; status 3 if it has
//                    not within MS milliseconds
// Printed: "connected", "lost", "message KIND" with the fields that kind has
// (a secret in hex), "junk N" for bytes that are no message.

#include "play/play.h"

#include <enet/enet.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool lost;
int moved;                       // numbered moves heard from the host

void say(const NetNews& news)
{
    switch (news.what) {
    case NetEvent::CONNECTED: std::printf("connected\n"); break;
    case NetEvent::LOST:
        std::printf("lost\n");
        lost = true;
        break;
    case NetEvent::MESSAGE: {
        Message m;
        if (!decode(news.data, news.size, m)) {
            std::printf("junk %zu\n", news.size);
            break;
        }
        moved += m.kind == MOVED;
        char secret[2 * SECRETBYTES + 1];
        for (std::size_t i = 0; i < SECRETBYTES; i++)
            std::snprintf(secret + 2 * i, 3, "%02x", m.secret[i]);
        std::printf("message %d version=%u players=%d computers=%u remotes=%u wizard=%d number=%u move=%d/%d "
                    "standins=%u secret=%s\n",
                    m.kind, m.version, m.players, m.computers, m.remotes, m.wizard, m.number, m.move.kind,
                    m.move.way, m.standins, secret);
        break;
    }
    case NetEvent::TURNEDAWAY: std::printf("turned away: %s\n", news.why); break;
    case NetEvent::NONE: break;
    }
    std::fflush(stdout);
}

// Events for ms milliseconds, or until the other machine is lost, or until
// `moves` numbered moves have come.
void hearfor(int ms, int moves = -1)
{
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    NetNews news;
    while (Clock::now() < end && !lost && moved != moves) {
        while (netpoll(news))
            say(news);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void sendmessage(const Message& m)
{
    unsigned char out[MESSAGELIMIT];
    netsend(NETALL, out, encode(m, out));
}

int usage()
{
    std::fprintf(stderr, "usage: wiznetpeer join HOST:PORT STEP... | wiznetpeer host PORT STEP... | "
                         "wiznetpeer huge HOST:PORT BYTES MS\n");
    return 2;
}

// One message of `bytes` bytes, on a connection of ENet's own, and a wait to
// be cut off.
int huge(const std::string& host, int port, std::size_t bytes, int ms)
{
    if (enet_initialize() != 0)
        return 1;
    ENetHost* me = enet_host_create(nullptr, 1, 1, 0, 0);
    ENetAddress at{};
    if (!me || enet_address_set_host(&at, host.c_str()) != 0)
        return 1;
    at.port = static_cast<enet_uint16>(port);
    ENetPeer* peer = enet_host_connect(me, &at, 1, 0);
    ENetEvent event;
    if (!peer || enet_host_service(me, &event, 5000) <= 0 || event.type != ENET_EVENT_TYPE_CONNECT) {
        std::printf("unreached\n");
        return 4;
    }
    std::printf("connected\n");
    const std::vector<unsigned char> junk(bytes, 0xa5);
    enet_peer_send(peer, 0, enet_packet_create(junk.data(), junk.size(), ENET_PACKET_FLAG_RELIABLE));
    for (const auto end = Clock::now() + std::chrono::milliseconds(ms); Clock::now() < end;)
        if (enet_host_service(me, &event, 10) > 0 && event.type == ENET_EVENT_TYPE_DISCONNECT) {
            std::printf("lost\n");
            return 0;
        }
    std::printf("still connected\n");
    return 3;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string role = argv[1];
    const char* why = nullptr;
    if (role == "huge" && argc == 5) {
        const std::string at = argv[2];
        const auto colon = at.rfind(':');
        if (colon == std::string::npos)
            return usage();
        return huge(at.substr(0, colon), std::atoi(at.c_str() + colon + 1),
                    static_cast<std::size_t>(std::atol(argv[3])), std::atoi(argv[4]));
    }
    if (role == "join") {
        const std::string at = argv[2];
        const auto colon = at.rfind(':');
        if (colon == std::string::npos)
            return usage();
        why = netjoin(at.substr(0, colon).c_str(), std::atoi(at.c_str() + colon + 1));
    } else if (role == "host") {
        why = nethost("127.0.0.1", std::atoi(argv[2]));
    } else {
        return usage();
    }
    if (why) {
        std::fprintf(stderr, "wiznetpeer: %s\n", why);
        return 1;
    }
    // Until the other machine is there.
    NetNews news;
    bool there = false;
    for (const auto end = Clock::now() + std::chrono::seconds(20); Clock::now() < end && !there && !lost;) {
        while (!there && netpoll(news)) {
            say(news);
            there = news.what == NetEvent::CONNECTED;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!there) {
        std::printf("unreached\n");
        return 4;
    }

    for (int i = 3; i < argc; i++) {
        const std::string step = argv[i];
        const auto arg = [&](int k) { return i + k < argc ? std::strtoll(argv[i + k], nullptr, 0) : 0LL; };
        Message m{};
        if (step == "hello" || step == "watch") {
            m.kind = step == "hello" ? HELLO : WATCH;
            m.version = static_cast<unsigned>(arg(1));
            sendmessage(m);
            i += 1;
        } else if (step == "sealed") {
            m.kind = HELLO;
            m.version = static_cast<unsigned>(arg(1));
            const std::string hex = i + 2 < argc ? argv[i + 2] : "";
            for (std::size_t k = 0; k < SECRETBYTES && 2 * k + 1 < hex.size(); k++)
                m.secret[k] = static_cast<unsigned char>(std::stoi(hex.substr(2 * k, 2), nullptr, 16));
            sendmessage(m);
            i += 2;
        } else if (step == "refuse") {
            m.kind = REFUSED;
            m.version = static_cast<unsigned>(arg(1));
            sendmessage(m);
            i += 1;
        } else if (step == "raw") {
            std::vector<unsigned char> b;
            const std::string hex = i + 1 < argc ? argv[i + 1] : "";
            for (std::size_t k = 0; k + 1 < hex.size(); k += 2)
                b.push_back(static_cast<unsigned char>(std::stoi(hex.substr(k, 2), nullptr, 16)));
            netsend(NETALL, b.data(), b.size());
            i += 1;
        } else if (step == "junk") {
            std::vector<unsigned char> b(static_cast<std::size_t>(arg(1)), 0xa5);
            netsend(NETALL, b.data(), b.size());
            i += 1;
        } else if (step == "propose") {
            m.kind = PROPOSED;
            m.number = static_cast<unsigned>(arg(1));
            m.move = {static_cast<MoveKind>(arg(2)), static_cast<int>(arg(3))};
            sendmessage(m);
            i += 3;
        } else if (step == "hashed") {
            m.kind = HASHED;
            m.number = static_cast<unsigned>(arg(1));
            m.hash = static_cast<unsigned long long>(arg(2));
            sendmessage(m);
            i += 2;
        } else if (step == "differs") {
            m.kind = DIFFERS;
            m.number = static_cast<unsigned>(arg(1));
            sendmessage(m);
            i += 1;
        } else if (step == "vanish") {
            std::_Exit(0);
        } else if (step == "flood") {
            m.kind = HASHED;
            for (long long k = 0; k < arg(1); k++) {
                m.number = static_cast<unsigned>(1000000 + k);
                sendmessage(m);
            }
            i += 1;
        } else if (step == "wait") {
            hearfor(static_cast<int>(arg(1)));
            i += 1;
        } else if (step == "moves") {
            hearfor(static_cast<int>(arg(2)), static_cast<int>(arg(1)));
            if (moved < arg(1)) {
                std::printf("only %d moves\n", moved);
                netclose();
                return 3;
            }
            i += 2;
        } else if (step == "untillost") {
            hearfor(static_cast<int>(arg(1)));
            if (!lost) {
                std::printf("still connected\n");
                netclose();
                return 3;
            }
            i += 1;
        } else {
            return usage();
        }
    }
    netclose();
    return 0;
}
